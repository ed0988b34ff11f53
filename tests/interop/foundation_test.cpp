/*
 * Tests the parts beneath the device wrappers: status values, flag operators, tick measurement,
 * unpacking of window message parameters, hit testing, and the creation and reading of input
 * devices. Status and flag rules are checked at compile time; the rest runs as ordinary tests,
 * with the platform's answers set in script and its calls read back through Take. DirectInput8
 * hands out one shared instance, so its life from failed creation to disposal is followed within
 * one test.
 */
#include <gmock/gmock.h>

#include "tests/interop/recorder.h"

namespace Sarnel::Testing {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Property;
using testing::StrEq;
using testing::Throws;
using testing::ThrowsMessage;

using Foundation = Recorded;

// Puts each predicate in its own decimal digit, so one comparison also catches two being true
// together. A positive code other than 1 gives 0: it is neither success, false nor failed.
constexpr int Predicates(HResult status) {
  return status.IsSuccess() * 100 + status.IsFalse() * 10 + status.IsFailed();
}
static_assert(Predicates({}) == 100 && Predicates(HResult(1)) == 10 && Predicates(HResult(INT32_MIN)) == 1);
static_assert(Predicates(HResult::D3DOk_NoAutoGen) == 0);
static_assert(HResult(-2005530520).Equals(HResult::D3DError_DeviceLost) &&
              HResult(-2005530520) != HResult(-2005530519));
static_assert(!std::is_convertible_v<int, HResult> && !std::is_constructible_v<bool, HResult>);

static_assert((D3DUsage::RenderTarget | D3DUsage::AutoGenMipMap) == D3DUsage{0x401});
static_assert((~D3DUsage::Dynamic & D3DUsage{-1}) == D3DUsage{~0x200});
static_assert(!Flags::FlagSet<D3DPool> && !Flags::FlagSet<MK> && !std::is_copy_constructible_v<Direct3DTexture9>);

TEST_F(Foundation, TheClockKeepsItsFirstGoodMeasurement) {
  // Taken in pairs around a sleep of 50 ms. Differences of 0 and -1 are no measurement and are
  // tried again on the next call; 150'000'000 ticks in 50 ms make 3'000'000'000 a second, which is
  // kept. The last value is left for GetCPUTicks.
  script.ticks = {1000, 1000, 1000, 999, 1'000'000, 151'000'000, 7};
  EXPECT_EQ(Core::CpuFrequency(), 0u);
  EXPECT_EQ(Core::CpuFrequency(), 0u);
  EXPECT_EQ(Core::CpuFrequency(), 3'000'000'000u);
  EXPECT_THAT(script.Take(), ElementsAre("Sleep(50)", "Sleep(50)", "Sleep(50)"));
  EXPECT_EQ(Core::CpuFrequency(), 3'000'000'000u);
  EXPECT_EQ(Core::GetCPUTicks(), 7u);
  EXPECT_THAT(script.Take(), IsEmpty());
}

TEST_F(Foundation, MessageParametersUnpack) {
  // x and y are the low and high halves read as signed, keys the low half unsigned: in 0xFFFF8000
  // the low half 0x8000 is -32768 as x but 32768 as keys.
  const struct {
    std::uint32_t value;
    int x, y, keys, wheel;
  } cases[] = {
      {0x00C80064, 100, 200, 100, 200},
      {0xFFFF8000, -32768, -1, 32768, -1},
      {0x8000FFFF, -1, -32768, 65535, -32768},
      {0xFF880000, 0, -120, 0, -120},
  };
  for (const auto& [pattern, x, y, keys, wheel] : cases) {
    const auto value = static_cast<std::int32_t>(pattern);
    EXPECT_THAT((std::vector<int>{WinApi::GetXParam(value), WinApi::GetYParam(value), WinApi::GetKeyStateParam(value),
                                  WinApi::GetWheelDeltaParam(value)}),
                ElementsAre(x, y, keys, wheel));
  }
}

TEST_F(Foundation, TheHitTestRunsOnlyOverTheWindowItself) {
  EXPECT_EQ(WinApi::TestWindowPoint(nullptr), HitTestResult::Nowhere);
  script.windowUnderCursor = Opaque<HWND__>(5);
  EXPECT_EQ(WinApi::TestWindowPoint(Opaque(6)), HitTestResult::Nowhere);
  EXPECT_THAT(script.Take(), IsEmpty());

  script.status = -2;
  // Each coordinate is cut to 16 bits: (-5, 10) gives 10 * 65536 + 65531 = 720891, and (10, -5)
  // gives -5 * 65536 + 10 = -327670. A sign spilling out of x would destroy y.
  for (const POINT cursor : {POINT{-5, 10}, POINT{10, -5}}) {
    script.cursor = cursor;
    EXPECT_EQ(WinApi::TestWindowPoint(Opaque(5)), HitTestResult{-2});
  }
  EXPECT_THAT(script.Take(), ElementsAre("DefWindowProcW(5, 132, 0, 720891)", "DefWindowProcW(5, 132, 0, -327670)"));
}

TEST_F(Foundation, DirectInputIsMadeOnceAndTriedAgainAfterAFailure) {
  // S_FALSE counts as a failure here too, and neither failure may be remembered.
  for (const HRESULT status : {E_FAIL, S_FALSE}) {
    script.status = status;
    EXPECT_THAT(DirectInput8::Instance,
                ThrowsMessage<std::runtime_error>(StrEq("Can't create DirectInput8 interface")));
  }
  script.status = S_OK;
  DirectInput8& input = DirectInput8::Instance();
  EXPECT_EQ(&DirectInput8::Instance(), &input);
  EXPECT_EQ(script.Take(), Calls(3, "DirectInput8Create(46, 2048, IDirectInput8W, out, null)"));

  std::unique_ptr<DirectInputKeyboard8> keyboard;
  EXPECT_OK(input.CreateKeyboard(keyboard));
  EXPECT_THAT(script.Take(), ElementsAre("CreateDevice(keyboard, out, null)", "SetDataFormat(keys)"));
  input.Dispose();
  // After disposal the instance is not created again; it stays and refuses.
  EXPECT_INVALID(DirectInput8::Instance().CreateKeyboard(keyboard));
  EXPECT_EQ(keyboard, nullptr);
  EXPECT_THAT(script.Take(), IsEmpty());
}

TEST_F(Foundation, ReadStatesRefusesTheWrongArray) {
  DirectInputKeyboard8 keyboard(NewReference<IDirectInputDevice8W>());
  script.Take();
  const auto namesTheArray = Property(&ArgumentError::ParamName, "stateArray");
  EXPECT_THAT([&] { keyboard.ReadStates({}); }, Throws<ArgumentNullError>(namesTheArray));
  std::uint8_t states[257];
  // An empty array at a real address is a wrong size, not a null array.
  for (const std::size_t size : {0u, 255u, 257u}) {
    const auto read = [&] { keyboard.ReadStates({states, size}); };
    EXPECT_THAT(read, Throws<ArgumentError>(namesTheArray));
    EXPECT_THAT(read, ThrowsMessage<ArgumentError>(StrEq("Size of keyboard state array should be equal to 256")));
  }
  EXPECT_THAT(script.Take(), IsEmpty());
}

}  // namespace
}  // namespace Sarnel::Testing
