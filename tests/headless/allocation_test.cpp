/*
 * Measures heap use through the counters in the test support code. The first test creates its
 * objects before it reads the allocation count, runs the calls of one frame and expects the same
 * count afterwards. The second repeats a whole round of creation with a growing number of
 * allocations allowed, and compares the live count before and after each attempt.
 */
#include <array>

#include "tests/support/allocations.h"
#include "tests/support/compiling.h"
#include "tests/support/rig.h"
#include "tests/support/status.h"

namespace Sarnel::Testing {
namespace {

const std::wstring Source = L"#include <world>\nfloat4 main(float4 p : POSITION) : POSITION { return mul(p, world); }";

class Allocations : public testing::Test, public Rig {
protected:
  Allocations() {
    include.serve = [](auto, auto) { return L"float4x4 world;"; };
  }

  IncludeFunction include;
};

TEST_F(Allocations, AFrameMakesNone) {
  std::unique_ptr<DirectInputKeyboard8> keyboard;
  ASSERT_OK(DirectInput8::Instance().CreateKeyboard(keyboard));
  ASSERT_OK(keyboard->Acquire());
  const Compilation shader(Source, L"vs_1_1", &include);
  ASSERT_OK(shader.status);
  void* const world = shader.table->FindConstantHandleByName(L"world");
  shader.table->OnFloatConstantChange = [&](auto... write) {
    Require(device->SetShaderConstantF(ShaderType::VertexShader, write...));
  };
  const auto backBuffer = BackBuffer();

  // What may allocate is made above this line. An allocation by a call between here and the
  // comparison fails the test.
  const std::size_t before = AllocationCount();
  std::array<std::uint8_t, 256> keys{};
  const float matrix[16]{};
  D3DLockedRect locked;
  Core::GetCPUTicks();
  Require(keyboard->ReadStates(keys));
  Require(device->TestCooperativeLevel());
  Require(device->Clear(Rectangle{1, 1, 9, 9}, D3DClearFlags::Target | D3DClearFlags::ZBuffer, 0, 1, 0));
  Require(device->SetFVF(D3DFVF::XYZ));
  Require(shader.table->SetConstantData(world, matrix, sizeof matrix));
  Require(backBuffer->LockRect({0, 0, 1, 1}, {}, locked));
  Require(backBuffer->UnlockRect());
  Require(device->Present(std::nullopt, std::nullopt, nullptr));
  EXPECT_EQ(AllocationCount(), before);
}

TEST_F(Allocations, NothingLeaksWhicheverFails) {
  const auto makeEverything = [&] {
    Direct3DLibrary9 another;
    // Locals are destroyed in reverse order, so the level, texture and shaders go before the
    // device that made them.
    std::unique_ptr<Direct3DDevice9> itsDevice;
    std::unique_ptr<Direct3DTexture9> texture;
    std::unique_ptr<Direct3DSurface9> level;
    std::unique_ptr<Direct3DVertexShader9> vertexShader;
    const Compilation shader(Source, L"vs_1_1", &include);
    const auto flags = D3DDeviceCreateFlags::SoftwareVertexprocessing;
    return shader.status.IsSuccess() && shader.table->FindConstantHandleByName(L"world") &&
           another.CreateDevice(0, D3DDeviceType::Hal, nullptr, flags, parameters, itsDevice).IsSuccess() &&
           itsDevice->CreateVertexShader(shader.code->GetBufferPointer(), vertexShader).IsSuccess() &&
           itsDevice->CreateTexture(8, 8, 0, {}, D3DFormat::DXT1, D3DPool::Default, texture).IsSuccess() &&
           texture->GetSurfaceLevel(1, level).IsSuccess();
  };
  // The loop below ends only when this sequence succeeds, so that is proved first. It also puts
  // whatever the first run allocates and keeps into the counts.
  ASSERT_TRUE(makeEverything());

  bool isDone = false;
  // Attempt n allows n allocations. A failure may come back as false or be thrown as bad_alloc;
  // isDone stays false either way and the next attempt gets one more.
  for (std::size_t successes = 0; !isDone; ++successes) {
    const std::size_t before = LiveAllocationCount();
    try {
      // Declared inside the try block so that it has ended before the check, whose message may
      // allocate.
      const FailingAllocations failing(successes);
      isDone = makeEverything();
    } catch (const std::bad_alloc&) {
    }
    ASSERT_EQ(LiveAllocationCount(), before) << "after " << successes << " allocations";
  }
}

}  // namespace
}  // namespace Sarnel::Testing
