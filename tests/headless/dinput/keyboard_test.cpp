/*
 * Checks how a DirectInput keyboard answers bad cooperative levels, a missing data format and a
 * lost foreground. The fixture supplies a top-level window and a keyboard made through the
 * wrapper, while one test creates a bare device by hand. The calls follow DirectInput's order: set
 * the level, acquire, read, and acquire again after a loss.
 */
#include <dinput.h>

#include <array>

#include "headless/desktop.h"
#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

using enum DICooperativeLevel;

class HeadlessKeyboard : public testing::Test {
protected:
  HeadlessKeyboard() { EXPECT_OK(DirectInput8::Instance().CreateKeyboard(keyboard)); }

  Headless::Window window{64, 64};
  std::unique_ptr<DirectInputKeyboard8> keyboard;
  std::array<std::uint8_t, 256> states{};
};

TEST_F(HeadlessKeyboard, RefusesWhatThePlatformRefuses) {
  // DirectInput wants a top-level window, so this child gets E_HANDLE even with a level that is
  // otherwise valid.
  const Headless::Window child(window, 0, 0, 8, 8);
  const struct {
    void* window;
    DICooperativeLevel level;
    HRESULT status;
  } cases[] = {
      {window.Handle(), Foreground, DIERR_INVALIDPARAM},
      {window.Handle(), NonExclusive | Foreground | Background, DIERR_INVALIDPARAM},
      {window.Handle(), NonExclusive | Background | NoWinKey, DIERR_INVALIDPARAM},
      {window.Handle(), Exclusivee | Background, DIERR_UNSUPPORTED},
      {child.Handle(), NonExclusive | Foreground, E_HANDLE},
      {nullptr, NonExclusive | Foreground, E_HANDLE},
      {nullptr, NonExclusive | Background, DI_OK},
      {window.Handle(), Exclusivee | Foreground | NoWinKey, DI_OK},
  };
  // The rows share one keyboard, so the accepted last row leaves the level that Acquire uses
  // below.
  for (const auto& [handle, level, status] : cases) {
    EXPECT_EQ(keyboard->SetCooperativeLevel(handle, level), HResult(status)) << static_cast<int>(level);
  }
  ASSERT_OK(keyboard->Acquire());
  // The level is a valid one, so the refusal can come only from the device being acquired.
  EXPECT_EQ(keyboard->SetCooperativeLevel(window.Handle(), NonExclusive | Background), HResult(DIERR_ACQUIRED));
}

TEST_F(HeadlessKeyboard, NeedsItsDataFormat) {
  IDirectInput8W* input = nullptr;
  IDirectInputDevice8W* bare = nullptr;
  ASSERT_EQ(DirectInput8Create(GetModuleHandleW(nullptr), 0x0800, IID_IDirectInput8W, reinterpret_cast<void**>(&input),
                               nullptr),
            DI_OK);
  ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &bare, nullptr), DI_OK);
  input->Release();
  EXPECT_EQ(DirectInputDevice8(bare).Acquire(), HResult(DIERR_INVALIDPARAM));
}

TEST_F(HeadlessKeyboard, InTheForegroundLosesItsInputUntilAcquiredAgain) {
  ASSERT_OK(keyboard->SetCooperativeLevel(window.Handle(), NonExclusive | Foreground));
  ASSERT_OK(keyboard->Acquire());
  window.Activate();
  EXPECT_OK(keyboard->ReadStates(states));

  Headless::Window other(8, 8);
  // The first read after the loss reports it and ends the acquisition, so the second finds the
  // device not acquired.
  EXPECT_EQ(keyboard->ReadStates(states), HResult(DIERR_INPUTLOST));
  EXPECT_EQ(keyboard->ReadStates(states), HResult(DIERR_NOTACQUIRED));
  EXPECT_EQ(keyboard->Acquire(), HResult(DIERR_OTHERAPPHASPRIO));
  window.Activate();
  ASSERT_OK(keyboard->Acquire());

  // Away and back between two reads.
  other.Activate();
  window.Activate();
  // The right window is in front again, yet the loss stands until the next Acquire.
  EXPECT_EQ(keyboard->ReadStates(states), HResult(DIERR_INPUTLOST));
  ASSERT_OK(keyboard->Acquire());
  EXPECT_OK(keyboard->ReadStates(states));
}

}  // namespace
}  // namespace Sarnel::Testing
