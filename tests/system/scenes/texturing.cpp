#include "tests/system/scenes/scenes.h"

namespace Sarnel::Testing::Scenes {
namespace {

const Bytes FourColors = BytesOf<D3DCOLOR>({Red, Green, Blue, White});

Bytes Solid(unsigned side, D3DCOLOR color) { return BytesOf(std::vector(std::size_t{side} * side, color)); }

SamplerStates Filters(D3DTEXTUREFILTERTYPE filter) {
  return {{D3DSAMP_MAGFILTER, filter}, {D3DSAMP_MINFILTER, filter}};
}

}  // namespace

void Addressing(Canvas& canvas) {
  // Each row has a mode for u, and runs from -2 to 2 at 8 pixels to a texel. Linear rows lie below point ones.
  constexpr D3DCOLOR Border = 0xFF0000FF;
  const struct {
    D3DTEXTUREADDRESS mode;
    std::array<D3DCOLOR, 8> texels;
    D3DCOLOR atOne;  ///< Under the linear filter.
  } modes[] = {
      {D3DTADDRESS_WRAP, {Red, Green, Red, Green, Red, Green, Red, Green}, 0xFF808000},
      {D3DTADDRESS_MIRROR, {Red, Green, Green, Red, Red, Green, Green, Red}, Green},
      {D3DTADDRESS_CLAMP, {Red, Red, Red, Red, Red, Green, Green, Green}, Green},
      {D3DTADDRESS_BORDER, {Border, Border, Border, Border, Red, Green, Border, Border}, 0xFF008080},
      {D3DTADDRESS_MIRRORONCE, {Green, Green, Green, Red, Red, Green, Green, Green}, Green},
  };
  canvas.SetTexture(D3DFMT_A8R8G8B8, 2, {FourColors});
  const auto strip = [&](int y, int height, float v, float vEnd) {
    const auto top = float(y), bottom = float(y + height);
    canvas.SetVertices({{.x = 0, .y = top, .u = -2, .v = v},
                        {.x = 64, .y = top, .u = 2, .v = v},
                        {.x = 0, .y = bottom, .u = -2, .v = vEnd},
                        {.x = 64, .y = bottom, .u = 2, .v = vEnd}});
    canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
  };
  int y = 0;
  for (const auto& [mode, texels, atOne] : modes) {
    canvas.SetSampler({{D3DSAMP_ADDRESSU, mode}, {D3DSAMP_BORDERCOLOR, Border}});
    canvas.SetSampler(Filters(D3DTEXF_POINT));
    strip(y, 4, 0.25f, 0.25f);
    canvas.SetSampler(Filters(D3DTEXF_LINEAR));
    strip(y + 4, 4, 0.25f, 0.25f);
    for (std::size_t i = 0; i < texels.size(); ++i) canvas.Expect(int(i) * 8 + 4, y, texels[i]);
    canvas.Expect(48, y + 4, atOne);
    y += 8;
  }

  // v has a mode of its own. A quarter of the way from red to green, and halfway down to the row below.
  canvas.SetSampler({{D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER}});
  strip(40, 24, -1, 2);
  canvas.Expect(38, 52, 0xFF804080);
  canvas.Expect(38, 42, Border);
}

void Formats(Canvas& canvas) {
  const auto word = [](std::uint64_t bits, std::size_t size) {
    Bytes texel = BytesOf<std::uint64_t>({bits});
    texel.resize(size);
    return Repeated(texel, 16);
  };
  // Red and blue, with the rows using each of the four choices in turn. The middle of a cell shows the third.
  const Bytes colorBlock{0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
  const auto withAlpha = [&](Bytes block) {
    block.insert(block.end(), colorBlock.begin(), colorBlock.end());
    return block;
  };
  const struct {
    D3DFORMAT format;
    Bytes texels;
    D3DCOLOR expected;
  } formats[] = {
      {D3DFMT_X8R8G8B8, word(0x00336699, 4), 0xFF336699},
      {D3DFMT_A8B8G8R8, word(0xCC336699, 4), 0xCC996633},
      {D3DFMT_R5G6B5, word(0xFAA0, 2), 0xFFFF5500},
      {D3DFMT_A1R5G5B5, word(0x03E0, 2), 0x0000FF00},
      {D3DFMT_A4R4G4B4, word(0xC369, 2), 0xCC336699},
      {D3DFMT_A2R10G10B10, word(0xBFF00155, 4), 0xAAFF0055},
      {D3DFMT_G16R16, word(0xCCCC3333, 4), 0xFF33CCFF},
      {D3DFMT_A16B16G16R16, word(0xCCCC999966663333, 8), 0xCC336699},
      {D3DFMT_A8, word(0x66, 1), 0x66000000},
      {D3DFMT_L8, word(0x66, 1), 0xFF666666},
      {D3DFMT_A8L8, word(0xCC33, 2), 0xCC333333},
      {D3DFMT_L16, word(0x9999, 2), 0xFF999999},
      {D3DFMT_V8U8, word(0xC040, 2), 0xFF8000FF},
      {D3DFMT_Q8W8V8U8, word(0x7F20C040, 4), 0xFF800040},
      {D3DFMT_R16F, word(0x3800, 2), 0xFF80FFFF},
      {D3DFMT_A16B16G16R16F, word(0x3A00'0000'3400'3800, 8), 0xBF804000},
      {D3DFMT_A32B32G32R32F, Repeated(BytesOf<float>({0.2f, 0.4f, 0.6f, 0.8f}), 16), 0xCC336699},
      {D3DFMT_DXT1, colorBlock, 0xFFAA0055},
      {D3DFMT_DXT3, withAlpha({0x00, 0x00, 0x44, 0x44, 0x99, 0x99, 0xFF, 0xFF}), 0x99AA0055},
      {D3DFMT_DXT5, withAlpha({0xCC, 0x33, 0, 0, 0, 0x49, 0x92, 0x24}), 0x33AA0055},
  };
  for (const D3DTEXTUREFILTERTYPE filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    canvas.SetSampler(Filters(filter));
    for (const auto& [format, texels, expected] : formats) {
      canvas.NextCell(expected);
      canvas.SetTexture(format, 4, {texels});
      canvas.Fill({.u = 1 / 16.0f, .v = 1 / 16.0f});
    }
  }
}

void Mipmaps(Canvas& canvas) {
  // A cell is 8 pixels across, so with no bias it shows level 1 of a texture of 16.
  const auto fill = [&](const SamplerStates& states, D3DCOLOR expected) {
    canvas.NextCell(expected);
    canvas.SetSampler(states);
    canvas.Fill();
  };
  canvas.SetTexture(D3DFMT_A8R8G8B8, 16, {Solid(16, Red), Solid(8, Green), Solid(4, Blue), Solid(2, White)});
  fill({}, Red);
  fill({{D3DSAMP_MIPFILTER, D3DTEXF_POINT}}, Green);
  for (float Vertex::*const stretched : {&Vertex::u, &Vertex::v}) {  // The longer of the two steps decides.
    canvas.NextCell(Blue);
    Vertices corners = canvas.Cell();
    for (Vertex& corner : corners) corner.*stretched *= 2;
    canvas.SetVertices(corners);
    canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
  }
  fill({{D3DSAMP_MIPMAPLODBIAS, 0.3f}}, Green);
  fill({{D3DSAMP_MIPMAPLODBIAS, 0.7f}}, Blue);
  fill({{D3DSAMP_MIPMAPLODBIAS, 9.0f}}, White);
  fill({{D3DSAMP_MIPMAPLODBIAS, -9.0f}}, Red);
  fill({{D3DSAMP_MAXMIPLEVEL, 2}}, Blue);
  fill({{D3DSAMP_MAXMIPLEVEL, 0}, {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MIPMAPLODBIAS, 0.5f}}, 0xFF008080);

  // Which of the two filters applies: the middle of a cell lies among four texels if minified, and off centre if not.
  const auto checks = [](unsigned side) {
    std::vector<D3DCOLOR> texels;
    for (unsigned i = 0; i < side * side; ++i) texels.push_back((i + i / side) % 2 == 0 ? Red : Blue);
    return BytesOf(texels);
  };
  canvas.SetTexture(D3DFMT_A8R8G8B8, 16, {checks(16)});
  fill({{D3DSAMP_MIPFILTER, D3DTEXF_NONE}, {D3DSAMP_MIPMAPLODBIAS, 0}, {D3DSAMP_MINFILTER, D3DTEXF_LINEAR}},
       0xFF800080);
  canvas.SetTexture(D3DFMT_A8R8G8B8, 2, {checks(2)});
  fill({}, Red);

  canvas.SetTexture(D3DFMT_A8R8G8B8, 32, {checks(32)}, 0, D3DUSAGE_AUTOGENMIPMAP);
  fill({{D3DSAMP_MINFILTER, D3DTEXF_POINT}, {D3DSAMP_MIPFILTER, D3DTEXF_POINT}}, 0xFF800080);
}

void Floor(Canvas& canvas) {
  // Smooth, so that small differences in the choice of level do not show: red rises with u, and green with v.
  std::vector<Bytes> levels;
  for (unsigned side = 32; side >= 4; side /= 2) {
    std::vector<D3DCOLOR> texels;
    const auto ramp = [side](unsigned texel) { return (2 * texel + 1) * 128 / side; };
    for (unsigned i = 0; i < side * side; ++i)
      texels.push_back(Black | ramp(i % side) << 16 | ramp(i / side) << 8 | unsigned(levels.size()) * 16);
    levels.push_back(BytesOf(texels));
  }
  canvas.SetTexture(D3DFMT_A8R8G8B8, 32, levels);
  canvas.SetSampler(Filters(D3DTEXF_LINEAR));
  canvas.SetSampler({{D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
                     {D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR},
                     {D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR}});
  canvas.SetVertices({{.x = 24, .y = 4, .w = 0.25f, .u = 0, .v = 1},
                      {.x = 40, .y = 4, .w = 0.25f, .u = 1, .v = 1},
                      {.x = 0, .y = 64, .u = 0, .v = 0},
                      {.x = 64, .y = 64, .u = 1, .v = 0}});
  canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
  canvas.Expect(32, 44, 0xFF801C00);  // A third of the way up the window is a ninth of the way along.
}

void RenderToTexture(Canvas& canvas) {
  // The smallest level is the mean of what was drawn, and follows each change.
  Direct3DDevice9& device = canvas.Device();
  std::unique_ptr<Direct3DTexture9> texture;
  Require(device.CreateTexture(16, 16, 0, D3DUsage::RenderTarget | D3DUsage::AutoGenMipMap, D3DFormat::A8R8G8B8,
                               D3DPool::Default, texture));
  canvas.Set({{D3DRS_ZENABLE, false}});
  canvas.SetSampler({{D3DSAMP_MIPFILTER, D3DTEXF_POINT}});
  const auto drawAndShow = [&](float right, D3DCOLOR color, D3DCOLOR middle, D3DCOLOR mean) {
    Require(device.SetTexture(0, nullptr));
    Require(device.SetRenderTarget(0, LevelOf(*texture).get()));
    canvas.SetVertices({{0, 0, 0, 1, color}, {right, 0, 0, 1, color}, {0, 16, 0, 1, color}, {right, 16, 0, 1, color}});
    canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
    canvas.UseBackBuffer();
    Require(device.SetTexture(0, texture.get()));
    for (const auto& [bias, expected] : {std::pair{-9.0f, middle}, {9.0f, mean}}) {
      canvas.NextCell(expected);
      canvas.SetSampler({{D3DSAMP_MIPMAPLODBIAS, bias}});
      canvas.Fill({.u = 0.01f, .v = 0.01f});
    }
  };
  drawAndShow(16, Red, Red, Red);
  drawAndShow(4, Blue, Red, 0xFFBF0040);
}

}  // namespace Sarnel::Testing::Scenes
