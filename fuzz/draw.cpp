// Draws with whatever shaders, states, surfaces and vertices the input describes. Every buffer is exactly as large as
// it claims to be, so the sanitizer sees any step outside one.

#include <algorithm>
#include <cstdlib>
#include <list>
#include <vector>

#include "headless/bytecode/tokens.h"
#include "headless/bytecode/validate.h"
#include "headless/raster/pipeline.h"

namespace Sarnel::Headless::Raster {
namespace {

/// Takes a draw from the input, in the order of its members. Once the input runs out, it reads zeros.
class Scene {
public:
  // Each step eats from the front of the input, so this order is the input's layout. TakeVertices
  // has to stay last, because it hands over all that is left as the vertex stream.
  explicit Scene(std::span<const std::uint8_t> input) : _input(input) {
    _state.vertexProgram.shader = TakeShader(false);
    _state.pixelProgram.shader = TakeShader(true);
    TakeOutput();
    for (SamplerSetup& setup : std::span(_state.samplers).first(2)) TakeTexture(setup);
    // Up to 255 pairs of a state's index and its value. They come after TakeOutput, so they may
    // overwrite the starting values set there.
    for (int count = Take(); count > 0; --count) {
      DWORD& state = _state.render[Take() % _state.render.size()];
      state = TakeValue();
    }
    TakeVertices();
  }

  void Draw(Pipeline& pipeline) {
    // The copy covers targets, textures and indices. A draw that reports failure must leave all of
    // them as they were.
    const auto before = _memory;
    if (pipeline.Draw(_state, _call) != D3D_OK && _memory != before) std::abort();
  }

private:
  template <class T = std::uint8_t>
  T Take() {
    T value{};
    const std::size_t size = std::min(sizeof value, _input.size());
    std::copy_n(_input.begin(), size, reinterpret_cast<std::uint8_t*>(&value));
    _input = _input.subspan(size);
    return value;
  }

  /// Mostly a small number, as states mostly are.
  DWORD TakeValue() {
    const DWORD small = Take();
    // A first byte of 0x23, which is 35, gives 3, while one from 0xC0 up is dropped and the next
    // four bytes make the value.
    return small < 0xC0 ? small % 16 : Take<DWORD>();
  }

  const Bytecode::Shader* TakeShader(bool isPixel) {
    std::vector<std::uint32_t> tokens(_input.size() / 4);
    std::copy_n(_input.begin(), tokens.size() * 4, reinterpret_cast<std::uint8_t*>(tokens.data()));
    const auto parsed = Bytecode::Read(tokens.data(), tokens.size());
    // Nothing has been consumed yet, so a failed read or a shader of the other kind leaves its
    // bytes to the next step. A shader that the validator refuses below is consumed all the same.
    if (!parsed || IsPixel(parsed->shader.profile) != isPixel) return nullptr;
    _input = _input.subspan(parsed->tokenCount * 4);
    return Validate(parsed->shader) ? nullptr : &_shaders.emplace_back(parsed->shader);
  }

  Pixels::View MakeSurface(const Pixels::Format& format, std::uint32_t width, std::uint32_t height) {
    // One input byte fills the whole surface. The view keeps a bare pointer to it, which holds
    // because a list never moves its elements.
    auto& bytes = _memory.emplace_back(format.RowBytes(width) * format.Blocks(height), Take());
    return {&format, bytes.data(), format.RowBytes(width), width, height};
  }

  void TakeOutput() {
    constexpr D3DFORMAT Targets[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    constexpr D3DFORMAT Depths[] = {D3DFMT_D24S8, D3DFMT_D16, D3DFMT_UNKNOWN};
    const std::uint32_t width = Take() % 24 + 1u, height = Take() % 24 + 1u;
    _state.colorBuffer = MakeSurface(*Pixels::FindFormat(Targets[Take() % 3]), width, height);
    if (const Pixels::Format* format = Pixels::FindFormat(Depths[Take() % 3])) {
      // The depth buffer may be one pixel wider than the colour buffer or, for a byte of 255, one
      // row shorter, which turns a height of 1 into 0.
      _state.depthBuffer = MakeSurface(*format, width + Take() % 2, height - Take() / 255);
    }
    const std::uint32_t x = Take() % width, y = Take() % height;
    // Stays inside the colour buffer: at width 10 and x 3, the viewport's width runs from 7 down
    // to 0.
    _state.viewport = {x, y, width - x - Take() % (width - x + 1), height - y - Take() % (height - y + 1), 0, 1};
    _state.scissor = std::bit_cast<RECT>(std::array{TakeValue(), TakeValue(), TakeValue(), TakeValue()});
    // The states that have no meaning at 0 start at one that they have.
    for (const auto state : {D3DRS_ZFUNC, D3DRS_ALPHAFUNC, D3DRS_STENCILFUNC, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL,
                             D3DRS_STENCILPASS, D3DRS_CCW_STENCILFUNC, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL,
                             D3DRS_CCW_STENCILPASS, D3DRS_BLENDOP, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOPALPHA,
                             D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_COLORWRITEENABLE}) {
      _state.render[state] = 4;
    }
  }

  void TakeTexture(SamplerSetup& setup) {
    const Pixels::Format& format = Pixels::AllFormats()[Take() % Pixels::AllFormats().size()];
    if (format.IsDepth()) return;
    const std::uint32_t width = Take() % 20u, height = Take() % 20u, levelCount = Take() % 6u;
    auto& levels = _levels.emplace_back();
    for (std::uint32_t i = 0; i < levelCount; ++i) {
      // A width of 5 gives levels of 5, 2, 1, 1 and so on. A chosen side of 0 becomes 1.
      levels.push_back(MakeSurface(format, std::max(width >> i, 1u), std::max(height >> i, 1u)));
    }
    setup.levels = levels;
    for (std::size_t state = D3DSAMP_ADDRESSU; state <= D3DSAMP_MAXMIPLEVEL; ++state) setup.states[state] = TakeValue();
  }

  void TakeVertices() {
    _elements.resize(Take() % 8);
    for (D3DVERTEXELEMENT9& element : _elements) {
      element = {0, Take(), static_cast<BYTE>(Take() % D3DDECLTYPE_UNUSED), 0, Take(), Take()};
    }
    _state.elements = _elements;
    // The cast may give types the enumeration lacks, such as 0, and a large third value may turn
    // negative. The last value is 0, 2 or 4.
    _call = {static_cast<D3DPRIMITIVETYPE>(Take() % 8), Take() % 32u, static_cast<std::int32_t>(TakeValue()),
             Take() % 3 * 2u};
    auto& indices = _memory.emplace_back(Take());
    for (std::uint8_t& byte : indices) byte = Take();
    _call.indices = indices;
    _state.streams[0].stride = Take();
    _state.streams[0].bytes = _input;
  }

  std::span<const std::uint8_t> _input;
  std::list<Bytecode::Shader> _shaders;
  std::list<std::vector<std::uint8_t>> _memory;
  std::list<std::vector<Pixels::ConstView>> _levels;
  std::vector<D3DVERTEXELEMENT9> _elements;
  State _state;
  DrawCall _call;
};

}  // namespace
}  // namespace Sarnel::Headless::Raster

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Made on the first call and kept, so whatever it holds between draws carries over to later
  // inputs.
  static Sarnel::Headless::Raster::Pipeline pipeline;
  Sarnel::Headless::Raster::Scene({data, size}).Draw(pipeline);
  return 0;
}
