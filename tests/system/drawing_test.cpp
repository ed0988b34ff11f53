/*
 * Draws a table of scenes and judges each picture by the pixels that the scene announced through
 * its Canvas and, on Windows, also by the picture drawn elsewhere. Off Windows a test ends by
 * leaving its picture under the scene's name; on Windows it takes the one of that name and counts
 * mismatches both ways. The Windows run therefore needs the files of a run elsewhere.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/exchange.h"
#include "tests/system/scenes/scenes.h"

namespace Sarnel::Testing {
namespace {

// The name becomes both a file name and a test name, so it must be unique and hold just letters,
// digits and underscores.
struct Scene {
  const char* name;
  void (*draw)(Canvas&);
  int slack = 0;  ///< By how many pixels the platforms may differ in where they draw a thing.
};

// GoogleTest finds this through the argument's namespace, and PrintToStringParamName takes the
// test names from it.
void PrintTo(const Scene& scene, std::ostream* stream) { *stream << scene.name; }

constexpr Scene AllScenes[] = {
    {"Triangles", Scenes::Triangles},
    {"FillRule", Scenes::FillRule},
    {"LinesAndPoints", Scenes::LinesAndPoints, 1},
    {"Perspective", Scenes::Perspective},
    {"Clipping", Scenes::Clipping},
    {"DebugAids", Scenes::DebugAids, 1},
    {"Indices", Scenes::Indices},
    {"VertexLayouts", Scenes::VertexLayouts},
    {"ElementTypes", Scenes::ElementTypes},
    {"Addressing", Scenes::Addressing},
    {"Formats", Scenes::Formats},
    {"Mipmaps", Scenes::Mipmaps},
    {"Floor", Scenes::Floor},
    {"RenderToTexture", Scenes::RenderToTexture},
    {"FixedFunction", Scenes::FixedFunction},
    {"Fog", Scenes::Fog},
    {"VertexShaders11", Scenes::VertexShaders11},
    {"VertexShaders20", Scenes::VertexShaders20},
    {"PixelShaders", Scenes::PixelShaders},
    {"TextureInstructions", Scenes::TextureInstructions},
    {"Comparisons", Scenes::Comparisons},
    {"Depth", Scenes::Depth},
    {"Stencil", Scenes::Stencil},
    {"Blending", Scenes::Blending},
    {"SmallSurfaces", Scenes::SmallSurfaces},
};

/// How many pixels of one picture have none within 4/255 at their place in the other, or within `slack` of it.
int CountUnmatched(const std::vector<std::uint32_t>& picture, const std::vector<std::uint32_t>& other, int slack) {
  constexpr int Side = Canvas::Side;
  const auto at = [](const std::vector<std::uint32_t>& pixels, int x, int y) {
    // Places beyond an edge fall back to the nearest edge pixel, so the neighbours of a border
    // pixel stay in range.
    return pixels.at(std::size_t(std::clamp(y, 0, Side - 1) * Side + std::clamp(x, 0, Side - 1)));
  };
  int count = 0;
  for (int i = 0; i < Side * Side; ++i) {
    const int x = i % Side, y = i / Side;
    bool isMatched = false;
    for (int down = -slack; down <= slack; ++down) {
      for (int across = -slack; across <= slack; ++across)
        isMatched |= Distance(at(picture, x, y), at(other, x + across, y + down)) <= 4;
    }
    if (!isMatched) ++count;
  }
  return count;
}

using Drawing = testing::TestWithParam<Scene>;

TEST_P(Drawing, GivesTheExpectedPictureOnEveryPlatform) {
  const auto& [name, draw, slack] = GetParam();
  Canvas canvas;
  draw(canvas);
  Require(canvas.Device().EndScene());
  const std::string surprises = canvas.Surprises();
  EXPECT_TRUE(surprises.empty()) << surprises;

  const std::string file = std::string(name) + ".argb";
  const std::vector<std::uint32_t> picture = canvas.Picture();
  if (!IsWindows) return LeaveForWindows(file, picture);
  LeaveForWindows("windows." + file, picture);  // To be looked at, should they differ.
  const std::vector<std::uint32_t> headless = TakeFromHeadless(file);
  // With slack, one direction is not enough: a thin line missing from one picture goes unnoticed
  // from that side, where background finds background beside the line. For a side of 64 the limit
  // is 4096 / 100 = 40 pixels.
  EXPECT_LE(std::max(CountUnmatched(picture, headless, slack), CountUnmatched(headless, picture, slack)),
            Canvas::Side * Canvas::Side / 100);
}

INSTANTIATE_TEST_SUITE_P(, Drawing, testing::ValuesIn(AllScenes), testing::PrintToStringParamName());

}  // namespace
}  // namespace Sarnel::Testing
