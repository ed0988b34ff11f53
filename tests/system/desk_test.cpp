/*
 * Tries out the clock, window measuring, hit testing and the keyboard through the public classes,
 * while the desk functions play the user. A window lasts as long as the pointer from OpenWindow,
 * which the tests hold or drop on purpose.
 */
#include "tests/support/desk.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

TEST(Clock, AgreesWithTheSystemClock) {
  using Clock = std::chrono::steady_clock;
  const auto frequency = static_cast<double>(Core::CpuFrequency());
  // This clock is read before the first ticks and again after the last, so its interval encloses
  // theirs and the rate comes out no higher than it was. With 200,000 ticks in 20 ms, the rate is
  // 10 MHz and the frequency must exceed 9 MHz.
  const Clock::time_point start = Clock::now();
  const std::uint64_t startTicks = Core::GetCPUTicks();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto ticks = static_cast<double>(Core::GetCPUTicks() - startTicks);
  // A busy machine can only inflate the rate, and stretch the outer interval.
  EXPECT_GT(ticks, 0);
  EXPECT_GT(frequency, 0.9 * ticks / std::chrono::duration<double>(Clock::now() - start).count());
}

TEST(Window, IsMeasuredAndHitTested) {
  const auto window = OpenWindow(320, 200);
  EXPECT_EQ(WinApi::GetWindowClientRect(window.get()), (Rectangle{0, 0, 320, 200}));

  using enum HitTestResult;
  // The points are relative to the client area, whose last pixel is (319, 199). Small steps
  // outside it land on the caption or the sizing frame, and x = 400 is well beyond both.
  const std::pair<Point, HitTestResult> cases[] = {
      {{0, 0}, Client},    {{319, 199}, Client}, {{160, -8}, Caption},      {{-2, 100}, Left},
      {{321, 100}, Right}, {{160, 201}, Bottom}, {{321, 201}, BottomRight}, {{400, 100}, Nowhere},
  };
  for (const auto& [local, expected] : cases) {
    // The hit test is given no point and goes by the cursor, which is placed in screen
    // coordinates.
    const Point screen = WinApi::ClientToScreen(window.get(), local);
    PlaceCursor(screen.x, screen.y);
    EXPECT_EQ(WinApi::TestWindowPoint(window.get()), expected) << local.x << ", " << local.y;
  }
}

TEST(Window, ThatHasClosedGivesNothing) {
  // The only owner is a temporary that ends with this statement, so the window has closed and
  // `stale` is just its former handle.
  void* const stale = OpenWindow(320, 200).get();
  EXPECT_EQ(WinApi::GetWindowClientRect(stale), Rectangle{});
  // Without a window there is no origin to add, so the point comes back unchanged.
  EXPECT_EQ(WinApi::ClientToScreen(stale, {3, -4}), (Point{3, -4}));
  EXPECT_EQ(WinApi::TestWindowPoint(stale), HitTestResult::Nowhere);
}

TEST(Keyboard, ReadsAKeyWhileItIsDown) {
  constexpr std::uint8_t KeyA = 0x1E;
  const auto window = OpenWindow(320, 200);
  std::unique_ptr<DirectInputKeyboard8> keyboard;
  ASSERT_OK(DirectInput8::Instance().CreateKeyboard(keyboard));

  using enum DICooperativeLevel;
  // Exclusive and non-exclusive contradict each other, so the combination must be refused.
  EXPECT_TRUE(keyboard->SetCooperativeLevel(window.get(), Exclusivee | NonExclusive | Background).IsFailed());
  ASSERT_OK(keyboard->SetCooperativeLevel(window.get(), NonExclusive | Background));
  std::array<std::uint8_t, DirectInputKeyboard8::KEY_COUNT> states{};
  EXPECT_EQ(keyboard->ReadStates(states), HResult(static_cast<std::int32_t>(0x8007000C)));  // Not acquired.
  ASSERT_OK(keyboard->Acquire());
  // Acquiring again is no error; it gives the status for false, as nothing changed.
  EXPECT_TRUE(keyboard->Acquire().IsFalse());

  for (const bool isDown : {true, false}) {
    SetKey(KeyA, isDown);
    // On Windows, input reaches the keyboard by way of another thread.
    for (int attempt = 0; attempt < 500 && (states[KeyA] != 0) != isDown; ++attempt) {
      // The first read comes at once, and 499 more at intervals of 10 ms allow about five seconds.
      // If the key has not changed by then, the checks below fail.
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_OK(keyboard->ReadStates(states));
    }
    EXPECT_EQ(states[KeyA], isDown ? 0x80 : 0);
    // While A is down, the other 255 keys must read 0, so a key that someone really holds during
    // the run makes this fail.
    EXPECT_EQ(std::ranges::count(states, 0), isDown ? 255 : 256);
  }
}

}  // namespace
}  // namespace Sarnel::Testing
