// An engine's frame loop in small: a lit, textured ring that turns faster or slower with the arrow keys.
// Usage: frame_loop <the assets folder>

#include <interop/interop.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host.h"
#include "scene.h"

using namespace Sarnel::Interop;
using namespace Sarnel::Interop::DInput;
using namespace Sarnel::Interop::Direct3D;

namespace {

constexpr int Width = 640, Height = 480;

// Turns a failed status into an exception, which ends the program through main. Failures that
// belong to normal running, such as a lost device or a keyboard out of focus, are therefore tested
// by their callers and don't come here.
void Check(HResult status) {
  if (status.IsSuccess()) return;
  // The text takes 20 characters and 8 digits, which with the terminator makes 29.
  char message[32];
  std::snprintf(message, sizeof message, "Unexpected status 0x%08X", static_cast<unsigned>(status.Value()));
  throw std::runtime_error(message);
}

/// The engine's files, which also serve the shaders' #include directives.
class Assets final : public D3DXShaderInclude {
public:
  explicit Assets(std::filesystem::path folder) : _folder(std::move(folder)) {}

  std::vector<std::uint8_t> Read(const std::wstring& name) const {
    // Binary mode matters for the texture, whose bytes must not go through newline translation. A
    // missing file throws, while an empty one gives an empty vector.
    std::ifstream file(_folder / name, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot read " + (_folder / name).string());
    return {std::istreambuf_iterator<char>(file), {}};
  }

  std::optional<std::wstring> GetFileContent(ShaderIncludeType, const std::wstring& fileName) override {
    const std::vector<std::uint8_t> bytes = Read(fileName);
    // Widens each byte to one character, which suits shader sources in plain ASCII. A character of
    // two bytes in UTF-8 would become two characters.
    return std::wstring(bytes.begin(), bytes.end());
  }

private:
  std::filesystem::path _folder;
};

/// A compiled shader whose constants are set by name at any time, kept as registers, and applied when it is drawn with.
/// Being the engine's own memory, they outlast a lost device.
class Program {
public:
  Program(Assets& assets, const wchar_t* entryPoint, const wchar_t* profile) {
    // Both programs come from the same source and differ by entry point and profile. The assets
    // are passed on to the compiler as well, so that it can resolve includes.
    const std::wstring source = *assets.GetFileContent(ShaderIncludeType::Local, L"ring.hlsl");
    std::wstring errors;
    if (!D3DX::CompileShader(source.c_str(), &assets, entryPoint, profile, {}, _code, errors, _table).IsSuccess()) {
      throw std::runtime_error(std::filesystem::path(errors).string());
    }
    std::printf("Compiled %ls for %ls: %u bytes\n", entryPoint, profile, _code->GetBufferSize());

    // The callback keeps `this`, so a Program must stay where it was built. Renderer holds both of
    // its programs as members and never moves them.
    _table->OnFloatConstantChange = [this](std::uint32_t first, const float* values, std::uint32_t count) {
      // Only ever grows, and new registers start at zero. If the first report has first = 4 and
      // count = 4, the size becomes 8 and registers 0 to 3 hold zeros until they are set.
      _registers.resize(std::max<std::size_t>(_registers.size(), first + count));
      std::memcpy(&_registers[first], values, count * sizeof(Register));
    };
    // Must come after the callback is in place, since the defaults reach `_registers` through it.
    _table->SetDefaults();
  }

  const void* Code() const { return _code->GetBufferPointer(); }
  void* Find(const wchar_t* name) const { return _table->FindConstantHandleByName(name); }

  template <class Value>
  void Set(void* constant, const Value& value) {
    // Passes the value as raw bytes, so it has to be laid out as plain floats. An array of three
    // floats goes in as 12 bytes.
    Check(_table->SetConstantData(constant, &value, sizeof value));
  }

  void Apply(Direct3DDevice9& device, ShaderType type) const {
    // Sends everything from register 0 in one call, whatever has changed since the last frame. It
    // needs at least one captured register, because front() is undefined on an empty vector.
    Check(device.SetShaderConstantF(type, 0, _registers.front().data(), static_cast<std::uint32_t>(_registers.size())));
  }

private:
  using Register = std::array<float, 4>;

  std::unique_ptr<D3DXBuffer> _code;
  std::unique_ptr<D3DXConstantTable> _table;
  std::vector<Register> _registers;
};

template <class Buffer, class Item>
void Fill(Buffer& buffer, const std::vector<Item>& items) {
  void* data = nullptr;
  // Offset and size of zero lock the whole buffer. It has to be at least as large as the items,
  // which holds here because CreateDefaultPool sizes each buffer from the same vector.
  Check(buffer.Lock(0, 0, data, D3DLockFlags::None));
  std::memcpy(data, items.data(), std::span(items).size_bytes());
  Check(buffer.Unlock());
}

template <class Item>
std::uint32_t BytesOf(const std::vector<Item>& items) {
  return static_cast<std::uint32_t>(std::span(items).size_bytes());
}

class Renderer {
public:
  // The members are initialized first, so both shaders are compiled before there is a device. The
  // body then creates the device and all that depends on it, and a failure at any step throws.
  Renderer(Direct3DLibrary9& direct3D, void* window, Assets& assets)
      : _parameters{.SwapEffect = D3DSwapEffect::Discard,
                    .DeviceWindow = window,
                    .Windowed = true,
                    .EnableAutoDepthStencil = true,
                    .AutoDepthStencilFormat = D3DFormat::D24X8},
        _vertexProgram(assets, L"Transform", L"vs_1_1"),
        _pixelProgram(assets, L"Shade", L"ps_2_0") {
    Check(direct3D.CreateDevice(0, D3DDeviceType::Hal, window, D3DDeviceCreateFlags::HardwareVertexprocessing,
                                _parameters, _device));
    Check(_device->CreateVertexShader(_vertexProgram.Code(), _vertexShader));
    Check(_device->CreatePixelShader(_pixelProgram.Code(), _pixelShader));
    // Set once, as it stays in the program's registers and is sent again with each frame.
    // float{Width} makes the division a floating one: 640 / 480 gives 1.33, not 1.
    _vertexProgram.Set(_vertexProgram.Find(L"projection"), Perspective(float{Width} / Height));
    // Already of unit length, as 0.2304 + 0.4096 + 0.36 = 1.
    _pixelProgram.Set(_pixelProgram.Find(L"sun.direction"), std::array{-0.48f, 0.64f, -0.6f});
    _pixelProgram.Set(_pixelProgram.Find(L"sun.colour"), std::array{1.0f, 0.95f, 0.85f});

    // The managed pool keeps a copy in system memory, so the texture survives a Reset and is
    // loaded only here.
    Check(D3DX::CreateTextureFromFileInMemoryEx(_device.get(), assets.Read(L"tiles.png"), D3DX::Default, D3DX::Default,
                                                D3DX::Default, D3DUsage::None, D3DFormat::Unknown, D3DPool::Managed,
                                                D3DXImageFilter::Default, D3DXImageFilter::Default, 0, _texture));
    std::unique_ptr<Direct3DSurface9> top;
    Check(_texture->GetSurfaceLevel(0, top));
    std::printf("Loaded tiles.png: %u by %u\n", top->Description().Width, top->Description().Height);
    CreateDefaultPool();
  }

  /// False while the device is lost.
  bool Draw(float angle) {
    // Comes first because it may replace the vertex and index buffers that the rest of the frame
    // uses.
    if (!IsReady()) return false;
    Direct3DDevice9& device = *_device;
    // Changes only the program's own registers. The device sees the new pose when Apply runs
    // further down, so this has to precede it.
    _vertexProgram.Set(_pose, Pose(angle));
    Check(device.Clear(std::nullopt, D3DClearFlags::Target | D3DClearFlags::ZBuffer, 0xFF1B2230, 1, 0));
    Check(device.BeginScene());

    constexpr std::uint32_t Linear = 2;
    using enum D3DSamplerState;
    // Reset puts the device's states back to their defaults. As all states are set again in each
    // frame, IsReady has none to restore.
    for (const D3DSamplerState filter : {MINFILTER, MAGFILTER, MIPFILTER})
      Check(device.SetSamplerState(0, filter, Linear));
    Check(device.SetTexture(0, _texture.get()));
    Check(device.SetVertexShader(_vertexShader.get()));
    Check(device.SetPixelShader(_pixelShader.get()));
    _vertexProgram.Apply(device, ShaderType::VertexShader);
    _pixelProgram.Apply(device, ShaderType::PixelShader);
    Check(device.SetFVF(Layout));
    Check(device.SetStreamSource(0, _vertices.get(), 0, sizeof(Vertex)));
    Check(device.SetIndices(_indices.get()));
    // The ring has 2145 vertices and 12,288 indices, which make 12,288 / 3 = 4096 triangles.
    Check(device.DrawIndexedPrimitive(D3DPrimitiveType::TriangleList, 0, 0,
                                      static_cast<std::uint32_t>(_mesh.vertices.size()), 0,
                                      static_cast<std::uint32_t>(_mesh.indices.size() / 3)));

    Check(device.EndScene());
    const HResult status = device.Present(std::nullopt, std::nullopt, nullptr);
    // The device may be lost at this point in normal running. That frame counts as skipped, and
    // the next call to IsReady deals with it, while any other failure throws.
    if (status != HResult::D3DError_DeviceLost) Check(status);
    return status.IsSuccess();
  }

private:
  // Must match the fields of Vertex in order and size: a position, a normal and one pair of
  // texture coordinates, eight floats in all.
  static constexpr D3DFVF Layout = D3DFVF::XYZ | D3DFVF::Normal | D3DFVF::Tex1;

  // Makes what a Reset destroys. It runs at the start and after each successful Reset, and fills
  // the buffers from `_mesh`, which is kept in memory for that.
  void CreateDefaultPool() {
    Check(
        _device->CreateVertexBuffer(BytesOf(_mesh.vertices), D3DUsage::WriteOnly, Layout, D3DPool::Default, _vertices));
    Check(_device->CreateIndexBuffer(BytesOf(_mesh.indices), D3DUsage::WriteOnly, D3DFormat::INDEX16, D3DPool::Default,
                                     _indices));
    Fill(*_vertices, _mesh.vertices);
    Fill(*_indices, _mesh.indices);
  }

  /// Brings a lost device back as soon as it allows. The managed texture and the shaders need nothing done.
  bool IsReady() {
    const HResult status = _device->TestCooperativeLevel();
    // Any status but this one ends here: true when the device works, and false while it is lost
    // and can't be reset yet.
    if (status != HResult::D3DError_DeviceNotReset) return status.IsSuccess();
    // Reset fails while resources of the default pool are alive, so both buffers go first. If it
    // fails even so, they stay null, Draw returns before using them, and the next frame tries
    // again.
    _vertices.reset();
    _indices.reset();
    if (!_device->Reset(_parameters).IsSuccess()) return false;
    CreateDefaultPool();
    std::puts("The device was lost, and has been reset");
    return true;
  }

  const Mesh _mesh = MakeRing();
  const PresentParameters _parameters;
  Program _vertexProgram, _pixelProgram;
  // Looked up once, since the pose is set in every frame. It must stay below `_vertexProgram`,
  // which has to be built before it can be searched.
  void* const _pose = _vertexProgram.Find(L"pose");
  // Declared above the resources made from it, so it is destroyed after them.
  std::unique_ptr<Direct3DDevice9> _device;
  std::unique_ptr<Direct3DVertexShader9> _vertexShader;
  std::unique_ptr<Direct3DPixelShader9> _pixelShader;
  std::unique_ptr<Direct3DTexture9> _texture;
  std::unique_ptr<Direct3DVertexBuffer9> _vertices;
  std::unique_ptr<Direct3DIndexBuffer9> _indices;
};

void Run(void* window, Assets& assets) {
  // Declared before the renderer, and so destroyed after the device that it created.
  Direct3DLibrary9 direct3D;
  D3DAdapterIdentifier adapter;
  Check(direct3D.GetAdapterIdentifier(0, adapter));
  std::printf("Adapter: %ls, with %u modes\n", adapter.AdapterName.c_str(),
              direct3D.GetAdapterModeCount(0, D3DFormat::X8R8G8B8));
  Renderer renderer(direct3D, window, assets);

  std::unique_ptr<DirectInputKeyboard8> keyboard;
  Check(DirectInput8::Instance().CreateKeyboard(keyboard));
  Check(keyboard->SetCooperativeLevel(window, DICooperativeLevel::NonExclusive | DICooperativeLevel::Foreground));

  float angle = 0, speed = 0.01f;
  int drawn = 0, skipped = 0;
  std::uint64_t ticks = 0;
  while (Host::Pump()) {
    // A read fails at first, and again whenever the window has been in the background.
    std::array<std::uint8_t, DirectInputKeyboard8::KEY_COUNT> keys;
    // The result of Acquire is not needed, as the next frame's read tells whether it worked.
    // Clearing the keys makes a failed read count as no key held, since the array has no defined
    // contents before a read.
    if (!keyboard->ReadStates(keys).IsSuccess()) {
      keyboard->Acquire();
      keys = {};
    }
    // The high bit of a key's byte is set while the key is down.
    if (keys[Host::Escape] & 0x80) break;
    // Applies in each frame while the key is held, so the change depends on the number of frames:
    // 20 frames add or take off 0.02.
    if (keys[Host::Left] & 0x80) speed -= 0.001f;
    if (keys[Host::Right] & 0x80) speed += 0.001f;
    angle += speed;

    // Only Draw is between the two readings. Pumping messages and reading the keyboard are left
    // out of the time.
    const std::uint64_t start = Core::GetCPUTicks();
    ++(renderer.Draw(angle) ? drawn : skipped);
    ticks += Core::GetCPUTicks() - start;
  }

  const double seconds = static_cast<double>(ticks) / static_cast<double>(Core::CpuFrequency());
  std::printf("Drew %d frames at %.2f ms each, and skipped %d while lost; the keys left the speed at %.3f\n", drawn,
              1000 * seconds / drawn, skipped, speed);
}

}  // namespace

// The try covers the whole function, so an error while opening, running or closing is printed and
// gives exit code 1. Run has destroyed the device by the time the window is closed.
int main(int argc, char** argv) try {
  Assets assets(argc > 1 ? argv[1] : "assets");
  Run(Host::OpenWindow(Width, Height), assets);
  Host::CloseWindow();
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
