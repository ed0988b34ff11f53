// What a wrapper adds to a call, and what capturing a constant costs. "Straight/X" and "Wrapped/X" make the same call
// on the same headless object, so they differ by the library's instructions alone.

#include <d3d9.h>

#include "bench/measure.h"
#include "tests/support/compiling.h"
#include "tests/support/rig.h"

namespace Sarnel::Testing {
namespace {

// Each pass makes 1000 calls, and Measure is told the same number, so a figure divided by its
// items is the cost of one call plus a share of the loop, which both sides of a pair carry alike.
constexpr int Repeats = 1000;

/// Holds wrappers and interface pointers alike in memory, as an engine would.
struct Scene : Rig {
  // The texture arrives through an out parameter, so its native pointer can't be set by a member
  // initializer as the other handles are. It is null until this body has run.
  Scene() {
    Require(device->CreateTexture(4, 4, 1, {}, D3DFormat::A8R8G8B8, D3DPool::Managed, texture));
    nativeTexture = texture->NativeHandle();
  }

  // Sixteen bytes that serve twice: as the contents of the vertex buffer and as the one register
  // that SetShaderConstantF sends. It must stay above `buffer`, whose initializer reads it.
  float floats[4]{};
  std::unique_ptr<Direct3DTexture9> texture;
  std::unique_ptr<Direct3DVertexBuffer9> buffer = MakeVertexBuffer(std::as_bytes(std::span(floats)));
  std::unique_ptr<Direct3DSurface9> surface = BackBuffer();
  Rectangle area{1, 2, 3, 4};

  // Members are initialized in the order of their declaration, so each native handle has to stand
  // below the wrapper it is taken from. `device` belongs to the base and exists before them all.
  IDirect3DDevice9* nativeDevice = device->NativeHandle();
  IDirect3DTexture9* nativeTexture = nullptr;
  IDirect3DVertexBuffer9* nativeBuffer = buffer->NativeHandle();
  IDirect3DSurface9* nativeSurface = surface->NativeHandle();
  // The same area as `area`, which gives a width and a height where this gives the far edges: 1 +
  // 3 = 4 and 2 + 4 = 6. Change them together, or the two sides of a pair do different work.
  RECT rect{1, 2, 4, 6};
  D3DRECT clearRect{1, 2, 4, 6};

  // Where the lock calls put their results. The straight and the wrapped call each have a type of
  // their own for a locked rectangle.
  void* data = nullptr;
  D3DLockedRect locked;
  D3DLOCKED_RECT nativeLocked{};
};

template <class Call>
void Register(const std::string& name, Call call) {
  // The scene is built when the benchmark runs, not when it is registered, so each run has its own
  // device and state. `call` is captured by value because the lambda outlives this function.
  benchmark::RegisterBenchmark(name.c_str(), [call](benchmark::State& state) {
    Scene scene;
    // Lets the address of the scene escape, so the compiler can't keep its fields in registers
    // across the calls or fold them into constants. Both sides then load their pointers from
    // memory.
    benchmark::DoNotOptimize(&scene);
    Bench::Measure(state, Repeats, [&] {
      for (int i = 0; i < Repeats; ++i) benchmark::DoNotOptimize(call(scene));
    });
  });
}

// Registers both halves of a pair under one name. The result is there only so that the calls can
// initialize an array at namespace scope, which is what runs them before the benchmarks start.
template <class Straight, class Wrapped>
bool Compare(const std::string& name, Straight straight, Wrapped wrapped) {
  Register("Straight/" + name, straight);
  // Value() unwraps the status, so that both halves hand a plain number to DoNotOptimize.
  Register("Wrapped/" + name, [wrapped](Scene& scene) { return wrapped(scene).Value(); });
  return true;
}

// Outside a scene the draws are refused at once, which leaves the call itself to be measured.
[[maybe_unused]] const bool Registered[] = {
    Compare(
        "EndScene", [](Scene& s) { return s.nativeDevice->EndScene(); }, [](Scene& s) { return s.device->EndScene(); }),
    Compare(
        "SetRenderState", [](Scene& s) { return s.nativeDevice->SetRenderState(D3DRS_ZENABLE, TRUE); },
        [](Scene& s) { return s.device->SetRenderState(D3DRenderState::ZENABLE, true); }),
    Compare(
        "SetTexture", [](Scene& s) { return s.nativeDevice->SetTexture(0, s.nativeTexture); },
        [](Scene& s) { return s.device->SetTexture(0, s.texture.get()); }),
    Compare(
        "SetStreamSource", [](Scene& s) { return s.nativeDevice->SetStreamSource(0, s.nativeBuffer, 0, 16); },
        [](Scene& s) { return s.device->SetStreamSource(0, s.buffer.get(), 0, 16); }),
    Compare(
        "SetShaderConstantF", [](Scene& s) { return s.nativeDevice->SetPixelShaderConstantF(0, s.floats, 1); },
        [](Scene& s) { return s.device->SetShaderConstantF(ShaderType::PixelShader, 0, s.floats, 1); }),
    Compare(
        "DrawPrimitive", [](Scene& s) { return s.nativeDevice->DrawPrimitive(D3DPT_POINTLIST, 0, 1); },
        [](Scene& s) { return s.device->DrawPrimitive(D3DPrimitiveType::PointList, 0, 1); }),
    Compare(
        "DrawIndexedPrimitive",
        [](Scene& s) { return s.nativeDevice->DrawIndexedPrimitive(D3DPT_POINTLIST, 0, 0, 1, 0, 1); },
        [](Scene& s) { return s.device->DrawIndexedPrimitive(D3DPrimitiveType::PointList, 0, 0, 1, 0, 1); }),
    Compare(
        "Lock", [](Scene& s) { return s.nativeBuffer->Lock(0, 0, &s.data, 0); },
        [](Scene& s) { return s.buffer->Lock(0, 0, s.data, D3DLockFlags::None); }),
    Compare(
        "SetScissorRect", [](Scene& s) { return s.nativeDevice->SetScissorRect(&s.rect); },
        [](Scene& s) { return s.device->SetScissorRect(s.area); }),
    Compare(
        "Clear", [](Scene& s) { return s.nativeDevice->Clear(1, &s.clearRect, D3DCLEAR_TARGET, 0, 1, 0); },
        [](Scene& s) { return s.device->Clear(s.area, D3DClearFlags::Target, 0, 1, 0); }),
    Compare(
        "Present", [](Scene& s) { return s.nativeDevice->Present(&s.rect, &s.rect, nullptr, nullptr); },
        [](Scene& s) { return s.device->Present(s.area, s.area, nullptr); }),
    Compare(
        "LockRect", [](Scene& s) { return s.nativeSurface->LockRect(&s.nativeLocked, &s.rect, 0); },
        [](Scene& s) { return s.surface->LockRect(s.area, {}, s.locked); }),
};

// Times SetConstantData together with the callback through which the table hands over the
// registers. Compiling and finding the handle are done beforehand and stay out of the figure.
void CaptureMatrix(benchmark::State& state) {
  const Compilation shader(L"float4x4 m; float4 main(float4 p : POSITION) : POSITION { return mul(p, m); }", L"vs_1_1");
  Require(shader.status);
  float matrix[16]{}, registers[256][4];
  shader.table->OnFloatConstantChange = [&](std::uint32_t start, const float* data, std::uint32_t count) {
    // `start` counts registers of four floats, and so do the rows of the array. A count of 4
    // copies 4 * 16 = 64 bytes, which is a whole matrix.
    std::memcpy(registers[start], data, count * sizeof registers[0]);
  };
  void* const handle = shader.table->FindConstantHandleByName(L"m");
  Bench::Measure(state, Repeats, [&] {
    for (int i = 0; i < Repeats; ++i)
      benchmark::DoNotOptimize(shader.table->SetConstantData(handle, matrix, sizeof matrix));
  });
}
BENCHMARK(CaptureMatrix);

}  // namespace
}  // namespace Sarnel::Testing
