/*
 * Checks the simulated desktop on which headless windows live: hit testing of frames, children and
 * overlapping windows, and code page conversion. HitAt moves the one shared cursor and asks a
 * window what lies under it, so each answer depends on the stacking and display state left by the
 * steps before.
 */
#include "headless/desktop.h"

#include <windows.h>

#include <optional>

#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

using Headless::Window;
using enum HitTestResult;

HitTestResult HitAt(const Window& window, int x, int y) {
  Headless::MoveCursor(x, y);
  return WinApi::TestWindowPoint(window.Handle());
}

TEST(Desktop, FramesAreHitToThePixelAtNegativeCoordinates) {
  Window window(100, 50);
  window.MoveTo(-200, -100);  // The outer rectangle runs to (-92, -22), and the client area begins at (-196, -76).
  EXPECT_EQ(WinApi::ClientToScreen(window.Handle(), {1, 2}), (Point{-195, -74}));
  // Neighbouring points straddle the borders. Edges are 4 pixels wide and the caption takes 20
  // rows below the top edge. The outer right and bottom bounds are exclusive, so x = -93 is still
  // a corner and -92 is outside.
  const std::pair<Point, HitTestResult> cases[] = {
      {{-201, -100}, Nowhere},   {{-200, -100}, TopLeft}, {{-196, -97}, Top},    {{-96, -97}, TopRight},
      {{-196, -96}, Caption},    {{-97, -77}, Caption},   {{-197, -76}, Left},   {{-196, -76}, Client},
      {{-97, -27}, Client},      {{-96, -27}, Right},     {{-97, -26}, Bottom},  {{-200, -23}, BottomLeft},
      {{-93, -23}, BottomRight}, {{-92, -23}, Nowhere},   {{-93, -22}, Nowhere},
  };
  for (const auto& [at, expected] : cases) EXPECT_EQ(HitAt(window, at.x, at.y), expected) << at.x << ", " << at.y;
}

TEST(Desktop, ChildrenAndHigherWindowsCoverAWindow) {
  // Optional so that the parent can be destroyed before its child.
  std::optional<Window> parent(std::in_place, 100, 100);
  // Placed relative to the parent's client area, which begins at (4, 24).
  const Window child(*parent, 90, 10, 50, 20);
  EXPECT_EQ(WinApi::ClientToScreen(child.Handle(), {}), (Point{94, 34}));
  EXPECT_EQ(HitAt(*parent, 95, 35), Nowhere);
  EXPECT_EQ(HitAt(child, 95, 35), Client);
  EXPECT_EQ(HitAt(*parent, 105, 35), Right);  // The child is cut off by its parent's client area.
  EXPECT_EQ(HitAt(child, 120, 35), Nowhere);

  // Created last, so it lies on top until the parent is activated.
  const Window above(20, 20);
  EXPECT_EQ(HitAt(*parent, 10, 30), Nowhere);
  parent->Activate();
  EXPECT_EQ(HitAt(*parent, 10, 30), Client);

  Headless::LoseDisplay();
  EXPECT_EQ(HitAt(*parent, 10, 30), Nowhere);
  Headless::RestoreDisplay();

  parent.reset();
  // The child's handle dies with its parent and yields an empty rectangle, as an unknown handle
  // does.
  EXPECT_EQ(WinApi::GetWindowClientRect(child.Handle()), Rectangle{});
  EXPECT_EQ(WinApi::GetWindowClientRect(reinterpret_cast<void*>(0xDEAD)), Rectangle{});
}

TEST(CodePage, Is1252WithoutBestFit) {
  const auto narrow = [](const wchar_t* text, char* buffer, int capacity) {
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, buffer, capacity, nullptr, nullptr);
  };
  char bytes[8];
  // Nine units with the terminator become 8 bytes, since the surrogate pair gives a single
  // question mark.
  ASSERT_EQ(narrow(L"aé€Ÿā\x80😀", bytes, 8), 8);
  EXPECT_STREQ(bytes, "a\xE9\x80\x9F???");
  // The terminator makes nine bytes, one too many, so the call fails; without a buffer it reports
  // the size needed.
  EXPECT_EQ(narrow(L"eight...", bytes, 8), 0);
  EXPECT_EQ(narrow(L"eight...", nullptr, 0), 9);

  wchar_t wide[5];
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x8A\x99\x9C\xFF", -1, wide, 5), 5);
  EXPECT_STREQ(wide, L"Š™œÿ");
}

}  // namespace
}  // namespace Sarnel::Testing
