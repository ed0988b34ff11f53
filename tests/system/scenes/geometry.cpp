/*
 * Scenes for the way from vertices to covered pixels: primitive types, culling, fill rule,
 * clipping, indices and vertex formats. Each function sets states on the Canvas it is given,
 * draws, and records the colours expected at chosen pixels, which the caller checks after ending
 * the scene. States last from one draw to the next within a scene, so the order of steps matters.
 * In window space whole numbers are pixel centres, and the expected positions rely on that.
 */
#include "tests/system/scenes/scenes.h"

namespace Sarnel::Testing::Scenes {
namespace {

constexpr auto PassThrough = "vs_1_1; dcl_position v0; dcl_color v1; mov oPos, v0; mov oD0, v1";

Vertex At(float x, float y, D3DCOLOR color = White) { return {.x = x, .y = y, .diffuse = color}; }

void Draw(Canvas& canvas, D3DPRIMITIVETYPE type, unsigned count, const Vertices& vertices,
          Space space = Space::Window) {
  canvas.SetVertices(vertices, space);
  canvas.Draw(type, count);
}

}  // namespace

void Triangles(Canvas& canvas) {
  // Flat shading shows which vertex leads each triangle, and the default culling that strips keep their winding.
  canvas.Set({{D3DRS_SHADEMODE, D3DSHADE_FLAT}});
  // In a strip the first vertex of a triangle gives its colour: red, green, blue. In the fan it is
  // the one after the hub, so the hub's red is expected nowhere.
  Draw(canvas, D3DPT_TRIANGLESTRIP, 3, {At(0, 16, Red), At(0, 0, Green), At(16, 16, Blue), At(16, 0), At(32, 16)});
  Draw(canvas, D3DPT_TRIANGLEFAN, 2, {At(40, 0, Red), At(56, 0, Green), At(56, 16, Blue), At(40, 16)});
  canvas.Expect(2, 10, Red);
  canvas.Expect(12, 4, Green);
  canvas.Expect(20, 12, Blue);
  canvas.Expect(52, 4, Green);
  canvas.Expect(44, 12, Blue);

  canvas.Set({{D3DRS_SHADEMODE, D3DSHADE_GOURAUD}});
  float x = 0;
  for (const D3DCULL cull : {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW}) {
    canvas.Set({{D3DRS_CULLMODE, cull}});
    // On the screen the first triangle runs clockwise and the second counter-clockwise, so the two
    // culling modes remove different ones.
    Draw(canvas, D3DPT_TRIANGLELIST, 2,
         {At(x, 20, Red), At(x + 20, 20, Green), At(x, 40, Blue), At(x, 42), At(x, 62), At(x + 20, 42)});
    // This pixel lies 4/20 towards green and 8/20 towards blue, which leaves 0.4 of red: 0x66,
    // 0x33, 0x66.
    canvas.Expect(int(x) + 4, 28, cull == D3DCULL_CW ? Background : 0xFF663366);
    canvas.Expect(int(x) + 4, 46, cull == D3DCULL_CCW ? Background : White);
    x += 21;
  }
}

void FillRule(Canvas& canvas) {
  // The edges of this fan run through pixel centres. A pixel covered twice would be brighter, and one missed darker.
  canvas.Set({{D3DRS_ALPHABLENDENABLE, true}, {D3DRS_DESTBLEND, D3DBLEND_ONE}});
  // Small enough that two layers do not saturate (0x99 + 2 * 0x30 = 0xF9), so double coverage
  // shows, and that Background + Step carries nothing into the next channel.
  constexpr D3DCOLOR Step = 0x00303030;
  Vertices fan{At(32, 32, Step)};
  for (const auto& [x, y] :
       {std::pair{8, 8}, {32, 8}, {56, 8}, {56, 20}, {56, 32}, {56, 56}, {40, 56}, {8, 56}, {8, 32}, {8, 8}}) {
    fan.push_back(At(float(x), float(y), Step));
  }
  Draw(canvas, D3DPT_TRIANGLEFAN, 9, fan);
  for (int y = 0; y < Canvas::Side; ++y) {
    for (int x = 0; x < Canvas::Side; ++x) {
      // Pixels on the left and top edges belong to the square, those on the right and bottom do
      // not: 8 to 55 either way.
      canvas.Expect(x, y, 8 <= x && x < 56 && 8 <= y && y < 56 ? Background + Step : Background);
    }
  }
}

void LinesAndPoints(Canvas& canvas) {
  Draw(canvas, D3DPT_LINELIST, 2, {At(2, 2, Black), At(22, 2, Red), At(26, 22, Green), At(36, 2, Green)});
  Draw(canvas, D3DPT_LINESTRIP, 2, {At(40, 2), At(60, 22), At(60, 2)});
  // 8 of 20 pixels along from black to red is 0.4, or 0x66.
  canvas.Expect(10, 2, 0xFF660000);
  canvas.Expect(10, 3, Background);
  canvas.Expect(31, 12, Green);
  canvas.Expect(50, 12, White);
  canvas.Expect(60, 12, White);

  Draw(canvas, D3DPT_POINTLIST, 2, {At(4, 10, Red), At(8, 10, Green)});
  canvas.Expect(8, 10, Green);
  canvas.Expect(9, 10, Background);
  canvas.Set({{D3DRS_POINTSIZE, 9.0f}, {D3DRS_POINTSIZE_MAX, 5.0f}});
  Draw(canvas, D3DPT_POINTLIST, 1, {At(16, 14, Blue)});
  // The maximum cuts 9 down to 5, so the point covers columns 14 to 18 around 16.
  canvas.Expect(18, 12, Blue);
  canvas.Expect(19, 12, Background);

  const auto triangle = [&](float x) { Draw(canvas, D3DPT_TRIANGLELIST, 1, {At(x, 28), At(x + 16, 28), At(x, 44)}); };
  // The point size goes back to 1 because the point fill mode below uses it too.
  canvas.Set({{D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_POINTSIZE, 1.0f}});
  triangle(4);
  canvas.Expect(12, 36, White);
  canvas.Expect(8, 32, Background);
  canvas.Set({{D3DRS_FILLMODE, D3DFILL_POINT}});
  triangle(28);
  canvas.Expect(44, 28, White);
  canvas.Expect(36, 28, Background);

  // 64 rows, times 7/32, over the root of 16 times the squared distance of 0.25: 7 pixels across.
  canvas.Set({{D3DRS_POINTSIZE_MAX, 64.0f},
              {D3DRS_POINTSIZE, 7 / 32.0f},
              {D3DRS_POINTSCALEENABLE, true},
              {D3DRS_POINTSCALE_A, 0.0f},
              {D3DRS_POINTSCALE_C, 16.0f}});
  Draw(canvas, D3DPT_POINTLIST, 1, {{.y = -0.5f, .z = 0, .diffuse = Red}}, Space::Clip);
  // From the centre (32, 48), 3.5 pixels each way end at column 35 and row 51.
  canvas.Expect(35, 51, Red);
  canvas.Expect(36, 51, Background);
  canvas.SetShaders(
      "vs_1_1; def c0, 5, 0, 0, 0; dcl_position v0; dcl_color v1; mov oPos, v0; mov oD0, v1; mov oPts, c0.x");
  Draw(canvas, D3DPT_POINTLIST, 1, {At(0.75f, -0.75f, Green)}, Space::Clip);
  // The shader's size of 5 holds although scaling is still on: around (56, 56) it covers 54 to 58.
  canvas.Expect(58, 58, Green);
  canvas.Expect(59, 58, Background);
}

void Perspective(Canvas& canvas) {
  // The right side is three times as far away, so halfway across the window is a quarter of the way along.
  Draw(canvas, D3DPT_TRIANGLESTRIP, 2,
       {{0, 0, 0, 1, Black}, {64, 0, 0, 1 / 3.0f, Red}, {0, 30, 0, 1, Black}, {64, 30, 0, 1 / 3.0f, Red}});
  canvas.SetShaders(PassThrough);
  // Here the fourth number is w itself, where the window vertices above hold its reciprocal. Both
  // give (1/3) / (1 + 1/3) = 0.25 in the middle, or 0x40.
  Draw(canvas, D3DPT_TRIANGLESTRIP, 2,
       {{-1, 0, 0, 1, Black}, {3, 0, 0, 3, Green}, {-1, -1, 0, 1, Black}, {3, -3, 0, 3, Green}}, Space::Clip);
  canvas.Expect(32, 10, 0xFF400000);
  canvas.Expect(32, 50, 0xFF004000);
}

void Clipping(Canvas& canvas) {
  // Far larger than the guard band, and cut by the scissor.
  canvas.SetShaders(PassThrough);
  canvas.Set({{D3DRS_SCISSORTESTENABLE, true}});
  // Left, top, width and height: columns 3 to 59 and rows 1 to 10 remain.
  canvas.Device().SetScissorRect({3, 1, 57, 10});
  Draw(canvas, D3DPT_TRIANGLELIST, 1, {At(-1e4f, -1e4f, Blue), At(0, 1e4f, Blue), At(1e4f, -1e4f, Blue)}, Space::Clip);
  canvas.Set({{D3DRS_SCISSORTESTENABLE, false}});
  for (const auto& [x, y] : {std::pair{3, 1}, {59, 10}}) canvas.Expect(x, y, Blue);
  for (const auto& [x, y] : {std::pair{2, 1}, {3, 0}, {60, 10}, {59, 11}}) canvas.Expect(x, y, Background);

  // Depth runs from -0.5 to 1.5, so the middle half is left.
  Draw(canvas, D3DPT_TRIANGLESTRIP, 2,
       {{-1, 0.5f, -0.5f, 1, Black}, {1, 0.5f, 1.5f, 1, Red}, {-1, 0.25f, -0.5f, 1, Black}, {1, 0.25f, 1.5f, 1, Red}},
       Space::Clip);
  canvas.Expect(15, 20, Background);
  // The cut must not restart the colour ramp: column 17 keeps its place in the whole quad, 17/64
  // of red, or 0x44.
  canvas.Expect(17, 20, 0xFF440000);
  canvas.Expect(47, 20, 0xFFBB0000);
  canvas.Expect(49, 20, Background);

  // A floor that starts behind the eye. Row 48 sees it at w = 1, two thirds of the way from the tip.
  Draw(canvas, D3DPT_TRIANGLELIST, 1, {{0, -0.5f, 4, 5, Green}, {1, -0.5f, -1, -1, Black}, {-1, -0.5f, -1, -1, Black}},
       Space::Clip);
  // From w = 5 at the tip to -1, w = 1 is 4/6 of the way, which leaves a third of the green, 0x55.
  // The tip lands on row 32 + 32 * 0.5 / 5 = 35.2, so row 34 is above it.
  canvas.Expect(32, 48, 0xFF005500);
  canvas.Expect(32, 34, Background);

  // The depth of pre-transformed vertices is clipped only while it is tested, and their w may be left at 0.
  for (const bool testsDepth : {true, false}) {
    canvas.Set({{D3DRS_ZENABLE, testsDepth}});
    // Blue is what the scissored triangle left behind, so with the depth test on, the white quad
    // must not appear.
    canvas.NextCell(testsDepth ? Blue : White);
    canvas.Fill({.z = -0.5f, .w = 0});
  }
}

void DebugAids(Canvas& canvas) {
  // The line starts in the middle of the viewport, and leaves by its top right corner long before it turns red.
  Direct3DDevice9& device = canvas.Device();
  device.DebugDraw();
  canvas.Expect(48, 16, White);
  canvas.Expect(26, 38, Background);

  // With lighting on it is black. The viewport runs from 100 to 200.
  std::unique_ptr<Direct3DTexture9> texture;
  Require(device.CreateTexture(256, 256, 1, D3DUsage::RenderTarget, D3DFormat::A8R8G8B8, D3DPool::Default, texture));
  // Direct3D 9 wants a depth surface no smaller than the render target, so it comes off before the
  // 256 by 256 target is set.
  Require(device.SetDepthStencilSurface(nullptr));
  Require(device.SetRenderTarget(0, LevelOf(*texture).get()));
  Require(device.Clear(std::nullopt, D3DClearFlags::Target, Blue, 1, 0));
  device.DebugViewport();
  Draw(canvas, D3DPT_TRIANGLELIST, 1, {At(-9, -9, Green), At(0, 9, Green), At(9, -9, Green)}, Space::Clip);
  canvas.Set({{D3DRS_LIGHTING, true}});
  device.DebugDraw();

  // The bottom of the picture shows the texture from (160, 90) on.
  canvas.UseBackBuffer();
  Require(device.SetTexture(0, texture.get()));
  Vertices window{At(0, 40), At(64, 40), At(0, 64), At(64, 64)};
  // Window pixel (x, y) shows texel (x + 160, y + 50), and the extra half aims at texel centres.
  // Column 39 is texel 199, the last in the viewport; row 50 is texel 100, the first. Pixel (30,
  // 60) is texel (190, 110), on the diagonal from the centre (150, 150).
  for (Vertex& corner : window) corner.u = (corner.x + 160.5f) / 256, corner.v = (corner.y + 50.5f) / 256;
  Draw(canvas, D3DPT_TRIANGLESTRIP, 2, window);
  canvas.Expect(30, 60, Black);
  canvas.Expect(39, 60, Green);
  canvas.Expect(40, 60, Blue);
  canvas.Expect(10, 50, Green);
  canvas.Expect(10, 49, Blue);
}

void Indices(Canvas& canvas) {
  // Puts `before` filler vertices ahead of the cell's corners, so a draw that ignores its start or
  // base vertex picks wrong ones.
  const auto bind = [&](D3DCOLOR color, std::size_t before) {
    canvas.NextCell(color);
    Vertices vertices(before);
    for (const Vertex& corner : canvas.Cell({.diffuse = color})) vertices.push_back(corner);
    canvas.SetVertices(vertices);
  };
  bind(Red, 3);
  canvas.Draw(D3DPT_TRIANGLESTRIP, 2, 3);
  bind(Green, 2);
  canvas.SetIndices(D3DFMT_INDEX16, BytesOf<std::uint16_t>({9, 0, 1, 2, 2, 1, 3}));
  // Start index 1 skips the 9, and base vertex 2 turns the indices 0 to 3 into vertices 2 to 5.
  canvas.Device().DrawIndexedPrimitive(D3DPrimitiveType::TriangleList, 2, 0, 4, 1, 2);
  bind(Blue, 0);
  canvas.SetIndices(D3DFMT_INDEX32, BytesOf<std::uint32_t>({70000, 70001, 70003, 70002}));
  // These indices need more than 16 bits. The negative base brings them back to vertices 0, 1, 3,
  // 2, the order around the quad that a fan needs.
  canvas.Device().DrawIndexedPrimitive(D3DPrimitiveType::TriangleFan, -70000, 70000, 4, 0, 2);

  // More vertices than are shaded in one run: a mesh of half-pixel squares, whose red and green tell their place.
  constexpr std::uint16_t Columns = 129, Rows = 97;
  Vertices mesh;
  std::vector<std::uint16_t> indices;
  for (unsigned i = 0; i < Columns * Rows; ++i) {
    const unsigned x = i % Columns, y = i / Columns;
    // The quarter offsets keep edges off the pixel centres: pixel column n meets the mesh at x =
    // 2n + 0.5, the middle of a square.
    mesh.push_back(At(float(x) / 2 - 0.25f, float(y) / 2 + 15.75f, Black | x << 16 | y * 2 << 8));
    // A square is built back from its lower right corner, so the first row and column start none.
    if (x == 0 || y == 0) continue;
    for (const unsigned back : {Columns + 1u, Columns + 0u, 1u, 1u, Columns + 0u, 0u})
      indices.push_back(std::uint16_t(i - back));
  }
  canvas.SetVertices(mesh);
  canvas.SetIndices(D3DFMT_INDEX16, BytesOf(indices));
  canvas.Device().DrawIndexedPrimitive(D3DPrimitiveType::TriangleList, 0, 0, Columns * Rows, 0,
                                       unsigned(indices.size() / 3));
  // These pixels sit at (2y + 0.5, 2y + 0.5) in the mesh. Green counts double there, hence 4y + 1.
  for (unsigned y = 0; y < 48; ++y) canvas.Expect(int(y), int(y) + 16, Black | y * 2 << 16 | (y * 4 + 1) << 8);
}

void VertexLayouts(Canvas& canvas) {
  // Each format has a colour, and a second pair of texture coordinates, behind parts that must be stepped over.
  const struct {
    DWORD format;
    // Counted in floats. In the second layout a normal and a point size precede the colour (3 +
    // 1), and a specular colour and a first coordinate set of one float follow it (1 + 1).
    std::size_t beforeColor, beforeCoordinates;
  } layouts[] = {
      {D3DFVF_XYZ, 0, 2},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_SPECULAR | 3 << 16, 4, 2},
      {D3DFVF_XYZB1 | 1 << 16, 1, 3},
      {D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4 | 2 << 16, 5, 4},
  };
  canvas.SetShaders(
      "vs_1_1; dcl_position v0; dcl_color v1; dcl_texcoord1 v2; mov oPos, v0; mov oD0.zw, v1; mov oD0.xy, v2");
  for (const auto& [format, beforeColor, beforeCoordinates] : layouts) {
    canvas.NextCell(0x803366CC);
    std::vector<float> numbers;
    for (const Vertex& corner : canvas.Cell({}, Space::Clip)) {
      numbers.insert(numbers.end(), {corner.x, corner.y, corner.z});
      numbers.resize(numbers.size() + beforeColor);
      // The shader takes blue and alpha from here and the rest from the coordinates. The 0xFF in
      // red and green would show if a write mask were ignored.
      numbers.push_back(std::bit_cast<float>(0x80FFFFCC));
      numbers.resize(numbers.size() + beforeCoordinates);
      numbers.insert(numbers.end(), {0.2f, 0.4f});
    }
    // The stride is right as it stands: four vertices of n floats make 4n numbers, and one vertex
    // is 4n bytes.
    canvas.SetStream(0, BytesOf(numbers), unsigned(numbers.size()));
    canvas.Device().SetFVF(D3DFVF(format | D3DFVF_DIFFUSE | 2 << D3DFVF_TEXCOUNT_SHIFT));
    canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
  }

  // A declaration over two streams, pre-transformed, so that the vertex shader is passed by.
  canvas.NextCell(Green);
  canvas.SetVertices(canvas.Cell());
  // Stream offset 4 and element offset 4 lead to the third colour, and the stride of 8 to every
  // second one after it, all green. Losing either offset hits red.
  canvas.SetStream(3, BytesOf<D3DCOLOR>({Red, Red, Green, Red, Green, Red, Green, Red, Green}), 8, 4);
  canvas.SetElements({{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                      {3, 4, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}});
  canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
}

void ElementTypes(Canvas& canvas) {
  const Bytes floats = BytesOf<float>({0.2f, 0.4f, 0.6f, 0.8f}), bytes{0x33, 0x66, 0x99, 0xCC};
  // Negative to test the sign, which the negative scale undoes. Over 65535 they give 0.2, 0.4, 0.1
  // and 0.3; normalized by 32767, twice that.
  const Bytes shorts = BytesOf<std::int16_t>({-0x3333, -0x6666, -0x199A, -0x4CCC});
  const Bytes words = BytesOf<std::uint16_t>({0x3333, 0x6666, 0x9999, 0xCCCC});
  const Bytes halves = BytesOf<std::uint16_t>({0x3400, 0x3800, 0x3A00, 0x3000});
  // Components that a type lacks read as 0, and the fourth as 1, so FLOAT1 is opaque. The scale
  // applies to that 1 too: SHORT2N turns it into -1, which is clamped to alpha 0.
  const struct {
    D3DDECLTYPE type;
    Bytes value;
    float scale;
    D3DCOLOR expected;
  } types[] = {
      {D3DDECLTYPE_FLOAT1, floats, 1, 0xFF330000},
      {D3DDECLTYPE_FLOAT2, floats, 1, 0xFF336600},
      {D3DDECLTYPE_FLOAT3, floats, 1, 0xFF336699},
      {D3DDECLTYPE_FLOAT4, floats, 1, 0xCC336699},
      {D3DDECLTYPE_D3DCOLOR, bytes, 1, 0xCC996633},
      {D3DDECLTYPE_UBYTE4, bytes, 1 / 255.0f, 0xCC336699},
      {D3DDECLTYPE_UBYTE4N, bytes, 1, 0xCC336699},
      {D3DDECLTYPE_SHORT2, shorts, -1 / 65535.0f, 0x00336600},
      {D3DDECLTYPE_SHORT4, shorts, -1 / 65535.0f, 0x4C33661A},
      {D3DDECLTYPE_SHORT2N, shorts, -1, 0x0066CC00},
      {D3DDECLTYPE_SHORT4N, shorts, -1, 0x9966CC33},
      {D3DDECLTYPE_USHORT2N, words, 1, 0xFF336600},
      {D3DDECLTYPE_USHORT4N, words, 1, 0xCC336699},
      {D3DDECLTYPE_FLOAT16_2, halves, 1, 0xFF408000},
      {D3DDECLTYPE_FLOAT16_4, halves, 1, 0x204080BF},
  };
  canvas.SetShaders("vs_1_1; dcl_position v0; dcl_texcoord v1; mov oPos, v0; mul oD0, v1, c0.x");
  for (const auto& [type, value, scale, expected] : types) {
    canvas.NextCell(expected);
    canvas.SetVertices(canvas.Cell({}, Space::Clip));
    canvas.SetStream(1, Repeated(value, 4), unsigned(value.size()));
    canvas.SetElements(
        {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0}, {1, 0, BYTE(type), 0, D3DDECLUSAGE_TEXCOORD, 0}});
    const float constant[4]{scale};
    canvas.Device().SetShaderConstantF(ShaderType::VertexShader, 0, constant, 1);
    canvas.Draw(D3DPT_TRIANGLESTRIP, 2);
  }
}

}  // namespace Sarnel::Testing::Scenes
