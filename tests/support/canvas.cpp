/*
 * Draws the cases of a test side by side in a grid of small cells, then compares sampled pixels
 * with the colours recorded for them. The constructor clears the target and opens a scene. A test
 * then sets states and alternates NextCell, which moves the current cell and records what its
 * middle must be, with Fill, which draws there. NextCell has to precede the first Cell or Fill, as
 * the current cell starts one step left of the target. Surprises reads the picture back and
 * reports the mismatches.
 */
#include "tests/support/canvas.h"

#include <algorithm>
#include <sstream>

#include "tests/support/assembler.h"

namespace Sarnel::Testing {

Bytes Repeated(const Bytes& bytes, int times) {
  Bytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), bytes.begin(), bytes.end());
  return all;
}

int Distance(D3DCOLOR first, D3DCOLOR second) {
  // The channels become int before the subtraction, since an unsigned difference would wrap.
  // 0xFF102030 against 0xFF122030 gives 2, from the channel at shift 16.
  const auto at = [&](int shift) { return std::abs(int(first >> shift & 0xFF) - int(second >> shift & 0xFF)); };
  return std::max({at(0), at(8), at(16), at(24)});
}

Canvas::Canvas(int side) : _rig(side, side) {
  Require(Device().Clear(std::nullopt, D3DClearFlags::Target | D3DClearFlags::ZBuffer | D3DClearFlags::Stencil,
                         Background, 1, 0));
  Require(Device().BeginScene());
  // With lighting on, the fixed function would work out colours from lights and materials instead
  // of passing the vertices' diffuse colour on.
  Set({{D3DRS_LIGHTING, false}});
}

void Canvas::UseBackBuffer() { Require(Device().SetRenderTarget(0, _rig.BackBuffer().get())); }

void Canvas::Set(const RenderStates& states) {
  for (const auto& [state, value] : states) Require(Device().SetRenderState(D3DRenderState(state), value));
}

void Canvas::SetSampler(const SamplerStates& states, unsigned sampler) {
  for (const auto& [state, value] : states) Require(Device().SetSamplerState(sampler, D3DSamplerState(state), value));
}

void Canvas::SetTexture(D3DFORMAT format, unsigned side, const std::vector<Bytes>& levels, unsigned sampler,
                        DWORD usage) {
  // A number above 255 is taken for the four-character code of a format with 4 by 4 blocks: DXT1
  // is 0x31545844, whereas A8R8G8B8 is 21.
  const bool hasBlocks = format >> 8 != 0;
  std::unique_ptr<Direct3DTexture9> texture;
  Require(Device().CreateTexture(side, side, unsigned(levels.size()), D3DUsage(usage), D3DFormat(format),
                                 D3DPool::Managed, texture));
  for (unsigned level = 0; level < levels.size(); ++level) {
    const auto surface = LevelOf(*texture, level);
    // A row of blocks covers 4 rows of pixels. An 8 by 8 level in DXT1 has 32 bytes in 2 rows, so
    // 16 bytes a row. Levels of blocks must be at least 4 pixels high, or `rows` would be 0 and
    // divide by zero.
    const std::size_t rows = (side >> level) / (hasBlocks ? 4 : 1), rowBytes = levels[level].size() / rows;
    D3DLockedRect locked;
    Require(surface->LockRect(BoundsOf(*surface), {}, locked));
    for (std::size_t row = 0; row < rows; ++row) {
      // The source is packed tightly, but locked rows may be padded, so only the destination
      // advances by the pitch.
      std::copy_n(&levels[level][row * rowBytes], rowBytes,
                  static_cast<std::uint8_t*>(locked.pBits) + row * std::size_t(locked.Pitch));
    }
    Require(surface->UnlockRect());
  }
  Require(Device().SetTexture(sampler, texture.get()));
}

void Canvas::SetShaders(const std::string& vertexShader, const std::string& pixelShader) {
  std::unique_ptr<Direct3DVertexShader9> vertex;
  std::unique_ptr<Direct3DPixelShader9> pixel;
  // An empty text leaves its pointer null, and binding null returns that stage to the fixed
  // function. Both stages are set below, so a call with just a vertex shader also drops an earlier
  // pixel shader.
  if (!vertexShader.empty()) Require(Device().CreateVertexShader(Assemble(vertexShader).data(), vertex));
  if (!pixelShader.empty()) Require(Device().CreatePixelShader(Assemble(pixelShader).data(), pixel));
  Require(Device().SetVertexShader(vertex.get()));
  Require(Device().SetPixelShader(pixel.get()));
}

void Canvas::SetStream(unsigned stream, const Bytes& bytes, unsigned stride, unsigned offset) {
  Require(Device().SetStreamSource(stream, _rig.MakeVertexBuffer(as_bytes(std::span(bytes))).get(), offset, stride));
}

void Canvas::SetIndices(D3DFORMAT format, const Bytes& bytes) {
  Require(Device().SetIndices(_rig.MakeIndexBuffer(as_bytes(std::span(bytes)), D3DFormat(format)).get()));
}

void Canvas::SetElements(const std::vector<D3DVERTEXELEMENT9>& elements) {
  std::vector<D3DVertexElement> list;
  for (const D3DVERTEXELEMENT9& element : elements) list.push_back(std::bit_cast<D3DVertexElement>(element));
  // The end marker is added here, so callers pass their elements without one.
  list.push_back(D3DVertexElement::End);
  std::unique_ptr<Direct3DVertexDeclaration9> declaration;
  Require(Device().CreateVertexDeclaration(list, declaration));
  Require(Device().SetVertexDeclaration(declaration.get()));
}

void Canvas::SetVertices(const Vertices& vertices, Space space) {
  SetStream(0, BytesOf(vertices), sizeof(Vertex));
  const D3DFVF position = space == Space::Window ? D3DFVF::XYZRHW : D3DFVF::XYZW;
  // The format fixes the order of position, diffuse, specular and one pair of texture coordinates;
  // the fields of Vertex must keep to it, in 32 bytes.
  Require(Device().SetFVF(position | D3DFVF::Diffuse | D3DFVF::Specular | D3DFVF::Tex1));
}

void Canvas::Draw(D3DPRIMITIVETYPE type, unsigned primitiveCount, unsigned startVertex) {
  Require(Device().DrawPrimitive(D3DPrimitiveType(type), startVertex, primitiveCount));
}

void Canvas::NextCell(D3DCOLOR expected, const std::string& note) {
  _cellX += CellSide;
  // From (56, 0) the step reaches 64 and wraps to (0, 8), whose middle is (4, 12). The usual side
  // has room for 64 cells; the middle of a 65th lies below the picture, where `at` in Surprises
  // throws.
  if (_cellX == Side) _cellX = 0, _cellY += CellSide;
  Expect(_cellX + CellSide / 2, _cellY + CellSide / 2, expected, note);
}

Vertices Canvas::Cell(const Vertex& model, Space space) const {
  Vertices corners(4, model);
  for (int i = 0; Vertex & corner : corners) {
    // `i` advances while `down` is worked out, so `across` has to come first. The corners run top
    // left, top right, bottom left, bottom right, as a strip needs.
    const int across = i % 2, down = i++ / 2;
    // Direct3D 9 has pixel centres at whole coordinates, so half a pixel less puts the edges
    // between pixels. A cell at 8 runs from 7.5 to 15.5 and covers pixels 8 to 15.
    corner.x = float(_cellX + across * CellSide) - 0.5f;
    corner.y = float(_cellY + down * CellSide) - 0.5f;
    corner.u += float(across);
    corner.v += float(down);
    // Clip space runs from -1 to 1 with y upwards: 7.5 across becomes 7.5 * 2 / 64 - 1 =
    // -0.765625. Nothing is multiplied by `w`, so a model whose `w` is not 1 ends up elsewhere
    // after the division by it.
    if (space == Space::Clip) corner.x = corner.x * 2 / Side - 1, corner.y = 1 - corner.y * 2 / Side;
  }
  return corners;
}

void Canvas::Fill(const Vertex& model, Space space) {
  SetVertices(Cell(model, space), space);
  Draw(D3DPT_TRIANGLESTRIP, 2);
}

void Canvas::Expect(int x, int y, D3DCOLOR expected, const std::string& note) {
  _expectations.push_back({x, y, expected, note});
}

std::string Canvas::Surprises() const {
  const std::vector<std::uint32_t> picture = Picture();
  std::ostringstream lines;
  for (const auto& [x, y, color, note] : _expectations) {
    const D3DCOLOR drawn = picture.at(std::size_t(y * Side + x));
    if (Distance(drawn, color) <= 2) continue;
    // The stream is still in hexadecimal from the line before, so the coordinates need `std::dec`
    // each time.
    lines << std::dec << "(" << x << ", " << y << ") is " << std::hex << drawn << ", not " << color << " " << note
          << "\n";
  }
  return lines.str();
}

}  // namespace Sarnel::Testing
