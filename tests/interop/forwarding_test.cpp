// Each operation against the one platform call that it should make.

#include <gmock/gmock.h>

#include <functional>

#include "tests/interop/recorder.h"

namespace Sarnel::Testing {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// One plain success, two positive success codes and one failure. The positive codes matter because
// SUCCEEDED accepts them, while IsSuccess accepts only zero.
constexpr HRESULT Statuses[] = {S_OK, S_FALSE, D3DOK_NOAUTOGEN, D3DERR_DEVICELOST};
// Left, top, width and height. The platform's RECT wants right and bottom edges, so this is logged
// as {10 20 40 60}, from 10 + 30 and 20 + 40.
constexpr Rectangle Area{10, 20, 30, 40};
constexpr auto None = std::nullopt;

// Values that no member names, so that nothing can be mapped, and no two are alike.
constexpr D3DUsage Usage{101};
constexpr D3DFormat Format{102};
constexpr D3DPool Pool{103};
constexpr D3DMultisampleType Samples{104};

// Each plain number is the field's place in the structure, so a swapped pair would show in the
// text. The two flags are written 1 and 0, and Immediate is the high bit, 2147483648.
const PresentParameters Parameters{1,
                                   2,
                                   D3DFormat{3},
                                   4,
                                   D3DMultisampleType{5},
                                   6,
                                   D3DSwapEffect{7},
                                   Opaque(8),
                                   true,
                                   false,
                                   D3DFormat{11},
                                   12,
                                   13,
                                   D3DPresentInterval::Immediate};
const std::string WrittenParameters = "{1 2 3 4 5 6 7 8 1 0 11 12 13 2147483648}";

struct Row {
  std::function<HResult()> operation;
  std::string call;
};

// Runs tables of operations against the fakes. The member wrappers are built anew for each test,
// so a test may dispose them without affecting the next.
class Forwarding : public Recorded {
protected:
  /// Each row makes its call alone, and returns the status unchanged. Once `wrapper` is disposed, none makes any.
  template <class Wrapper>
  void Check(Wrapper& wrapper, const std::vector<Row>& rows) {
    // The calls are checked first because disposal cannot be undone; the same rows then have to be
    // refused.
    CheckCalls(rows);
    wrapper.Dispose();
    wrapper.Dispose();
    EXPECT_EQ(wrapper.Handle(), nullptr);
    CheckRefused(rows);
  }

  // Runs each row under each status in turn. The status is both what the fake answers and what the
  // operation must return, so a wrapper that turned S_FALSE into S_OK would fail here.
  static void CheckCalls(const std::vector<Row>& rows) {
    for (const HRESULT status : Statuses) {
      for (const Row& row : rows) {
        script.status = status;
        script.Take();
        EXPECT_EQ(row.operation(), HResult(status)) << row.call;
        // A surface wrapper asks for its description, which adds this call to rows that make
        // surfaces. It is removed so that just the row's own call is compared.
        std::erase(script.calls, "GetDesc(out)");
        EXPECT_THAT(script.Take(), ElementsAre(row.call));
      }
    }
    script.status = S_OK;
  }

  // A refusal must come from the wrapper itself: the operation reports an invalid call while the
  // log stays empty.
  static void CheckRefused(const std::vector<Row>& rows) {
    script.Take();
    for (const Row& row : rows) {
      EXPECT_INVALID(row.operation()) << row.call;
      EXPECT_THAT(script.Take(), IsEmpty()) << row.call;
    }
  }

  /// An operation that hands out a wrapper: it must replace what `result` held, with a wrapper only on status 0.
  template <class Wrapper, class Operation>
  static std::function<HResult()> Making(Operation operation) {
    // The operation is copied into the result, which runs later than this call. What it captured
    // by reference must still be alive then, as the test's own locals are.
    return [operation] {
      // Starts with a wrapper that has no handle. If the operation left it alone, a failure would
      // show as a wrapper still there and a success as an empty handle.
      auto result = std::make_unique<Wrapper>(nullptr);
      const HResult status = operation(result);
      // For S_FALSE the fake does create an object, but the caller must still get no wrapper.
      EXPECT_EQ(result != nullptr, status.IsSuccess());
      EXPECT_TRUE(!result || result->Handle());
      return status;
    };
  }

  Direct3DDevice9 device{NewReference<IDirect3DDevice9>()};
  Direct3DSurface9 surface{NewReference<IDirect3DSurface9>()};
  Direct3DTexture9 texture{NewReference<IDirect3DTexture9>()};
  Direct3DVertexBuffer9 vertices{NewReference<IDirect3DVertexBuffer9>()};
  Direct3DIndexBuffer9 indices{NewReference<IDirect3DIndexBuffer9>()};
  Direct3DVertexShader9 vertexShader{NewReference<IDirect3DVertexShader9>()};
  Direct3DPixelShader9 pixelShader{NewReference<IDirect3DPixelShader9>()};
  Direct3DVertexDeclaration9 declaration{NewReference<IDirect3DVertexDeclaration9>()};
};

TEST_F(Forwarding, DeviceLifeAndResources) {
  // The log shows the first element as stream, offset, type, method, usage and index: {0 12 2 0 3
  // 7}. Stream and method are not given here and come out as 0. End closes the list; without it
  // the declaration is refused.
  const D3DVertexElement elements[] = {{12, D3DDeclType::Float3, D3DDeclUsage::Normal, 7}, D3DVertexElement::End};
  Check(
      device,
      {
          // clang-format off
    {[&] { return device.TestCooperativeLevel(); }, "TestCooperativeLevel()"},
    {[&] { return device.Reset(Parameters); }, "Reset(" + WrittenParameters + ")"},
    {[&] { return device.Reset({}); }, "Reset({0 0 0 0 0 0 0 0 0 0 0 0 0 0})"},
    {[&] { return device.Present(None, None, nullptr); }, "Present(null, null, null, null)"},
    {[&] { return device.Present(Area, None, Opaque(5)); }, "Present({10 20 40 60}, null, 5, null)"},
    {[&] { return device.Present(None, Area, nullptr); }, "Present(null, {10 20 40 60}, null, null)"},
    {[&] { return device.SetCursorProperties(-1, 5, &surface); }, "SetCursorProperties(4294967295, 5, surface)"},
    {[&] { return device.ShowCursor(true); }, "ShowCursor(1)"},
    {Making<Direct3DSwapChain9>([&](auto& r) { return device.GetSwapChain(1, r); }), "GetSwapChain(1, out)"},
    {Making<Direct3DSurface9>([&](auto& r) { return device.GetBackBuffer(1, 2, r); }), "GetBackBuffer(1, 2, 0, out)"},
    {Making<Direct3DSurface9>([&](auto& r) { return device.GetDepthStencilSurface(r); }),
     "GetDepthStencilSurface(out)"},
    {Making<Direct3DSwapChain9>([&](auto& r) { return device.CreateAdditionalSwapChain(Parameters, r); }),
     "CreateAdditionalSwapChain(" + WrittenParameters + ", out)"},
    {Making<Direct3DTexture9>([&](auto& r) { return device.CreateTexture(1, 2, 3, Usage, Format, Pool, r); }),
     "CreateTexture(1, 2, 3, 101, 102, 103, out, null)"},
    {Making<Direct3DVertexBuffer9>([&](auto& r) { return device.CreateVertexBuffer(1, Usage, D3DFVF::XYZ, Pool, r); }),
     "CreateVertexBuffer(1, 101, 2, 103, out, null)"},
    {Making<Direct3DIndexBuffer9>([&](auto& r) { return device.CreateIndexBuffer(1, Usage, Format, Pool, r); }),
     "CreateIndexBuffer(1, 101, 102, 103, out, null)"},
    {Making<Direct3DSurface9>([&](auto& r) { return device.CreateRenderTarget(1, 2, Format, Samples, 3, 4, r); }),
     "CreateRenderTarget(1, 2, 102, 104, 3, 4, out, null)"},
    {Making<Direct3DSurface9>([&](auto& r) {
       return device.CreateDepthStencilSurface(2, 3, Format, Samples, 4, true, r);
     }), "CreateDepthStencilSurface(2, 3, 102, 104, 4, 1, out, null)"},
    {Making<Direct3DSurface9>([&](auto& r) { return device.CreateOffscreenPlainSurface(1, 2, Format, Pool, r); }),
     "CreateOffscreenPlainSurface(1, 2, 102, 103, out, null)"},
    {Making<Direct3DVertexShader9>([&](auto& r) { return device.CreateVertexShader(Opaque(8), r); }),
     "CreateVertexShader(8, out)"},
    {Making<Direct3DPixelShader9>([&](auto& r) { return device.CreatePixelShader(Opaque(8), r); }),
     "CreatePixelShader(8, out)"},
    {Making<Direct3DVertexDeclaration9>([&](auto& r) { return device.CreateVertexDeclaration(elements, r); }),
     "CreateVertexDeclaration({0 12 2 0 3 7}, out)"},
          // clang-format on
      });
}

// Flags are joined before the call: Target and ZBuffer arrive as 1 | 2 = 3, XYZ and Tex1 as 2 |
// 256 = 258. An absent clear area becomes a count of 0 with a null pointer, a given one a count of
// 1. In the scissor row the edges wrap around: 2147483647 + 2 becomes -2147483647, and -1 -
// 2147483648 becomes 2147483647.
TEST_F(Forwarding, DeviceFrame) {
  using enum ShaderType;
  using enum D3DClearFlags;
  using enum D3DPrimitiveType;
  const auto* floats = Opaque<float>(8);
  const auto* integers = Opaque<std::int32_t>(8);
  Check(
      device,
      {
          // clang-format off
    {[&] { return device.BeginScene(); }, "BeginScene()"},
    {[&] { return device.EndScene(); }, "EndScene()"},
    {[&] { return device.Clear(None, Target | ZBuffer, 4, 0.5f, 6); }, "Clear(0, null, 3, 4, 0.5, 6)"},
    {[&] { return device.Clear(Area, Stencil, 0, 1, 0); }, "Clear(1, {10 20 40 60}, 4, 0, 1, 0)"},
    {[&] { return device.SetVertexDeclaration(&declaration); }, "SetVertexDeclaration(declaration)"},
    {[&] { return device.SetFVF(D3DFVF::XYZ | D3DFVF::Tex1); }, "SetFVF(258)"},
    {[&] { return device.SetIndices(&indices); }, "SetIndices(indices)"},
    {[&] { return device.SetStreamSource(1, &vertices, 2, 3); }, "SetStreamSource(1, vertices, 2, 3)"},
    {[&] { return device.SetRenderTarget(1, &surface); }, "SetRenderTarget(1, surface)"},
    {[&] { return device.SetDepthStencilSurface(&surface); }, "SetDepthStencilSurface(surface)"},
    {[&] { return device.SetDepthStencilSurface(nullptr); }, "SetDepthStencilSurface(null)"},
    {[&] { return device.SetTexture(3, &texture); }, "SetTexture(3, texture)"},
    {[&] { return device.SetTexture(3, nullptr); }, "SetTexture(3, null)"},
    {[&] { return device.SetVertexShader(&vertexShader); }, "SetVertexShader(vertexShader)"},
    {[&] { return device.SetVertexShader(nullptr); }, "SetVertexShader(null)"},
    {[&] { return device.SetPixelShader(&pixelShader); }, "SetPixelShader(pixelShader)"},
    {[&] { return device.SetPixelShader(nullptr); }, "SetPixelShader(null)"},
    {[&] { return device.SetRenderState(D3DRenderState::ZENABLE, true); }, "SetRenderState(7, 1)"},
    {[&] { return device.SetRenderState(D3DRenderState::ZENABLE, false); }, "SetRenderState(7, 0)"},
    {[&] { return device.SetRenderState(D3DRenderState::CULLMODE, 3); }, "SetRenderState(22, 3)"},
    {[&] { return device.SetSamplerState(1, D3DSamplerState::MINFILTER, 2); }, "SetSamplerState(1, 6, 2)"},
    {[&] { return device.SetScissorRect({INT32_MAX, -1, 2, INT32_MIN}); },
     "SetScissorRect({2147483647 -1 -2147483647 2147483647})"},
    {[&] { return device.SetShaderConstantF(VertexShader, 4, floats, 2); }, "SetVertexShaderConstantF(4, 8, 2)"},
    {[&] { return device.SetShaderConstantF(PixelShader, 4, floats, 2); }, "SetPixelShaderConstantF(4, 8, 2)"},
    {[&] { return device.SetShaderConstantI(VertexShader, 4, integers, 2); }, "SetVertexShaderConstantI(4, 8, 2)"},
    {[&] { return device.SetShaderConstantI(PixelShader, 4, integers, 2); }, "SetPixelShaderConstantI(4, 8, 2)"},
    {[&] { return device.SetShaderConstantB(VertexShader, 4, integers, 2); }, "SetVertexShaderConstantB(4, 8, 2)"},
    {[&] { return device.SetShaderConstantB(PixelShader, 4, integers, 2); }, "SetPixelShaderConstantB(4, 8, 2)"},
    {[&] { return device.DrawPrimitive(TriangleFan, 1, 2); }, "DrawPrimitive(6, 1, 2)"},
    {[&] { return device.DrawIndexedPrimitive(LineStrip, -4, 5, 6, 7, 8); }, "DrawIndexedPrimitive(3, -4, 5, 6, 7, 8)"},
          // clang-format on
      });
}

// A requires-expression in a template answers false where the call would not compile, so refused
// types can be tested without breaking the build.
template <class Value>
constexpr bool IsStateValue = requires(Direct3DDevice9 device, Value value) {
  device.SetRenderState({}, value);
};
// If floating-point values were converted like integers, 0.5 would silently become 0. Whole
// numbers and enumerations are accepted.
static_assert(IsStateValue<int> && IsStateValue<D3DCULL> && !IsStateValue<float> && !IsStateValue<double>);

TEST_F(Forwarding, DeviceOperationsWithoutAStatus) {
  // Clears the log first, then makes the calls in a fixed order. The two counts in the braces are
  // read from left to right, which the expected log depends on.
  const auto run = [&] {
    script.Take();
    device.SetCursorPosition(-5, 7);
    device.DebugDraw();
    device.DebugViewport();
    return std::vector{device.GetAvailableTextureMem(), device.GetNumberOfSwapChains()};
  };
  // These fakes return the status as their count, so -1 has to come back as 0xFFFFFFFF instead of
  // being taken for a failure.
  script.status = -1;
  EXPECT_THAT(run(), ElementsAre(0xFFFFFFFF, 0xFFFFFFFF));
  // The debug line has two vertices of 16 bytes, three floats and a color each. It runs from the
  // origin in white (4294967295 is 0xFFFFFFFF) to 300, 300 in red (4294901760 is 0xFFFF0000).
  // Vertex format 66 is 2 | 64, position and diffuse color.
  EXPECT_THAT(script.Take(),
              ElementsAre("SetCursorPosition(-5, 7, 0)", "SetFVF(66)",
                          "DrawPrimitiveUP(2, 1, {0 0 0 4294967295}{300 300 0 4294901760}, 16)",
                          "SetViewport({100 100 100 100 0 1})", "GetAvailableTextureMem()", "GetNumberOfSwapChains()"));
  device.Dispose();
  EXPECT_THAT(run(), ElementsAre(0, 0));
  EXPECT_THAT(script.Take(), IsEmpty());
}

TEST_F(Forwarding, WhatIsMissingNeverReachesThePlatform) {
  // Without the End marker the platform would read on past the array, so the wrapper must look for
  // it.
  const D3DVertexElement unended[] = {{0, D3DDeclType::Float3, D3DDeclUsage::Position}};
  using Declaration = Direct3DVertexDeclaration9;
  // The wrapper object remains but its handle is null, which must be refused just like a missing
  // wrapper.
  indices.Dispose();
  CheckRefused({
      {[&] { return device.SetCursorProperties(0, 0, nullptr); }, "no cursor"},
      {[&] { return device.SetVertexDeclaration(nullptr); }, "no declaration"},
      {[&] { return device.SetIndices(&indices); }, "disposed indices"},
      {[&] { return device.SetStreamSource(0, nullptr, 0, 0); }, "no vertices"},
      {[&] { return device.SetRenderTarget(0, nullptr); }, "no target"},
      {Making<Declaration>([&](auto& r) { return device.CreateVertexDeclaration({}, r); }), "no elements"},
      {Making<Declaration>([&](auto& r) { return device.CreateVertexDeclaration(unended, r); }), "no end"},
  });
  // An unknown shader type gives E_NOTIMPL, not the status for an invalid call, and it too makes
  // no platform call.
  EXPECT_EQ(device.SetShaderConstantI(ShaderType{2}, 0, nullptr, 0), HResult(E_NOTIMPL));
  EXPECT_THAT(script.Take(), IsEmpty());
}

TEST_F(Forwarding, TexturesAndSwapChains) {
  Check(texture, {{Making<Direct3DSurface9>([&](auto& r) { return texture.GetSurfaceLevel(3, r); }),
                   "GetSurfaceLevel(3, out)"}});
  Direct3DSwapChain9 chain(NewReference<IDirect3DSwapChain9>());
  Check(chain,
        {
            {[&] { return chain.Present(Area, None, nullptr); }, "Present({10 20 40 60}, null, null, null, 0)"},
            {[&] { return chain.Present(None, Area, Opaque(5)); }, "Present(null, {10 20 40 60}, 5, null, 0)"},
            {Making<Direct3DSurface9>([&](auto& r) { return chain.GetBackBuffer(2, r); }), "GetBackBuffer(2, 0, out)"},
        });
}

TEST_F(Forwarding, Surfaces) {
  // The fake fills the record whatever the status, so zeros after anything but S_OK show that the
  // wrapper dropped the answer. Starting from 1 and the record's own address shows that a refused
  // call clears it too. ReadOnly and NoSysLock give 16 | 2048 = 2064.
  const auto lock = [&] {
    D3DLockedRect locked{1, &locked};
    const HResult status = surface.LockRect(Area, D3DLock::ReadOnly | D3DLock::NoSysLock, locked);
    EXPECT_EQ(locked.Pitch, status.IsSuccess() ? -40 : 0);
    EXPECT_EQ(locked.pBits, Opaque(status.IsSuccess() ? 41 : 0));
    return status;
  };
  const auto lend = [&] {
    void* context = &context;
    const HResult status = surface.GetDC(context);
    EXPECT_EQ(context, Opaque(status.IsSuccess() ? 42 : 0));
    return status;
  };
  Check(surface, {
                     {lock, "LockRect(out, {10 20 40 60}, 2064)"},
                     {[&] { return surface.UnlockRect(); }, "UnlockRect()"},
                     {lend, "GetDC(out)"},
                     {[&] { return surface.ReleaseDC(Opaque(42)); }, "ReleaseDC(42)"},
                 });
}

TEST_F(Forwarding, ASurfaceReadsItsDescriptionOnce) {
  // The fake numbers the words of the structure from 1, so the values 1 to 8 prove that each field
  // was taken from its own place.
  const auto fields = [](const Direct3DSurface9& each) {
    const SurfaceDesc& d = each.Description();
    return std::vector{
        int(d.Format), int(d.Type),  int(d.Usage), int(d.Pool), int(d.MultiSampleType), int(d.MultiSampleQuality),
        int(d.Width),  int(d.Height)};
  };
  EXPECT_THAT(fields(surface), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_THAT(script.Take(), ElementsAre("GetDesc(out)"));
  // The fake still fills the structure, so zeros mean that the wrapper ignored it because of the
  // status.
  script.status = E_FAIL;
  EXPECT_THAT(fields(Direct3DSurface9(NewReference<IDirect3DSurface9>())), testing::Each(0));
}

TEST_F(Forwarding, BuffersAndShaders) {
  const auto checkBuffer = [&](auto& buffer) {
    const auto lock = [&] {
      void* data = &data;
      // 0x2000 | 0x4000 is 24576: a flag given as a bare number must pass through unchanged.
      const HResult status = buffer.Lock(1, 2, data, D3DLockFlags::Disacrd | D3DLockFlags{0x4000});
      // Unlike the surface lock, the pointer is kept for S_FALSE and the other positive code, so
      // the test asks IsFailed here. On failure the fake leaves the pointer alone, and the wrapper
      // must null it.
      EXPECT_EQ(data, Opaque(status.IsFailed() ? 0 : 44));
      return status;
    };
    Check(buffer, {{lock, "Lock(1, 2, out, 24576)"}, {[&] { return buffer.Unlock(); }, "Unlock()"}});
  };
  checkBuffer(vertices);
  checkBuffer(indices);

  const auto checkShader = [&](auto& shader) {
    // The size comes back through the argument, not the status: 43 has to be returned even with
    // E_FAIL. The log's &0 shows that the size went in as 0 next to a null buffer.
    script.status = E_FAIL;
    EXPECT_EQ(shader.GetFunctionSize(), 43u);
    EXPECT_THAT(script.Take(), ElementsAre("GetFunction(null, &0)"));
    Check(shader, {{[&] { return shader.GetFunction(Opaque(8), 20); }, "GetFunction(8, &20)"}});
    EXPECT_EQ(shader.GetFunctionSize(), 0u);
  };
  checkShader(vertexShader);
  checkShader(pixelShader);
}

TEST_F(Forwarding, TheDirect3DObject) {
  script.Take();
  Direct3DLibrary9 library;
  // Set after the library is built, since creation needs a success. The counts answer with the
  // status, here 3.
  script.status = 3;
  EXPECT_EQ(library.GetAdapterCount(), 3u);
  EXPECT_EQ(library.GetAdapterModeCount(1, Format), 3u);
  EXPECT_THAT(script.Take(), ElementsAre("Direct3DCreate9(31)", "GetAdapterCount()", "GetAdapterModeCount(1, 102)"));

  // Each record holds the last answer, and must go back to zero.
  DisplayMode mode;
  const auto readMode = [&] {
    const HResult status = library.EnumAdapterModes(1, Format, 2, mode);
    const D3DDISPLAYMODE back = mode.ToD3DDISPLAYMODE();
    // Parentheses make four zeros; braces would make one element with the value 4.
    const std::vector<UINT> expected = status.IsSuccess() ? std::vector<UINT>{1, 2, 3, 4} : std::vector<UINT>(4);
    EXPECT_EQ((std::vector{mode.Width, mode.Height, mode.RefreshRate, UINT(mode.Format)}), expected);
    EXPECT_EQ((std::vector{back.Width, back.Height, back.RefreshRate, UINT(back.Format)}), expected);
    return status;
  };
  D3DCaps caps;
  // The expected numbers are word positions in D3DCAPS9, where DevCaps is the eighth word and
  // TextureCaps the sixteenth.
  const auto readCaps = [&] {
    const HResult status = library.GetDeviceCaps(2, caps);
    EXPECT_EQ(
        (std::vector{caps.MaxTextureWidth, caps.MaxTextureHeight, caps.MaxTextureRepeat, caps.MaxTextureAspectRatio,
                     caps.MaxDrawPrimitive, UINT(caps.DevCaps), UINT(caps.TextureCaps)}),
        status.IsSuccess() ? (std::vector<UINT>{23, 24, 26, 27, 46, 8, 16}) : std::vector<UINT>(7));
    return status;
  };
  D3DAdapterIdentifier identifier;
  const auto readIdentifier = [&] {
    const HResult status = library.GetAdapterIdentifier(2, identifier);
    EXPECT_EQ(identifier.AdapterName, status.IsSuccess() ? L"adapter" : L"");
    // The driver field is 512 bytes filled with d and no terminator, so the conversion must stop
    // at the end of the array.
    EXPECT_EQ(identifier.DriverName, std::wstring(status.IsSuccess() ? 512 : 0, L'd'));
    return status;
  };
  using enum D3DDeviceCreateFlags;
  Check(library, {
                     {readMode, "EnumAdapterModes(1, 102, 2, out)"},
                     {readCaps, "GetDeviceCaps(2, 1, out)"},
                     {readIdentifier, "GetAdapterIdentifier(2, 0, out)"},
                     {Making<Direct3DDevice9>([&](auto& r) {
                        // The adapter -1 arrives as 4294967295, its bits unchanged. PureDevice and
                        // HardwareVertexprocessing give 16 | 64 = 80.
                        return library.CreateDevice(-1, D3DDeviceType::Ref, Opaque(5),
                                                    PureDevice | HardwareVertexprocessing, Parameters, r);
                      }),
                      "CreateDevice(4294967295, 2, 5, 80, " + WrittenParameters + ", out)"},
                 });

  // When creation fails the library is still an object, with a null handle and a count of 0; the
  // constructor does not throw.
  script.status = E_FAIL;
  Direct3DLibrary9 missing;
  EXPECT_EQ(missing.Handle(), nullptr);
  EXPECT_EQ(missing.GetAdapterCount(), 0u);
}

TEST_F(Forwarding, ImageLoading) {
  constexpr Rectangle Other{1, 2, 3, 4};
  // A size of 0 comes with a null pointer, since Opaque(0) is null, and both reach the log. The
  // inner lambda copies on and size because it runs after load has returned.
  const auto load = [&](const Direct3DDevice9* on, std::size_t size) {
    return Making<Direct3DTexture9>([=](auto& r) {
      return D3DX::CreateTextureFromFileInMemoryEx(on, {Opaque<std::uint8_t>(size == 0 ? 0 : 8), size}, 1, 2, 3, Usage,
                                                   Format, Pool, D3DXImageFilter::Default, D3DXImageFilter::Box, 6, r);
    });
  };
  const std::string name = "D3DXCreateTextureFromFileInMemoryEx",
                    rest = ", 1, 2, 3, 101, 102, 103, 4294967295, 5, 6, null, null, out)";
  CheckCalls({
      {load(&device, 0xFFFFFFFF), name + "(device, 8, 4294967295" + rest},
      {load(nullptr, 0), name + "(null, null, 0" + rest},
      {[&] { return D3DX::LoadSurfaceFromMemory(&surface, Area, Opaque(8), Format, 9, Other, 5, 6); },
       "D3DXLoadSurfaceFromMemory(surface, null, {10 20 40 60}, 8, 102, 9, null, {1 2 4 6}, 5, 6)"},
      {[&] { return D3DX::LoadSurfaceFromSurface(nullptr, Area, &surface, Other, 5, 6); },
       "D3DXLoadSurfaceFromSurface(null, null, {10 20 40 60}, surface, null, {1 2 4 6}, 5, 6)"},
  });
  // Cut to 32 bits this size would be 1, so the platform would quietly read a single byte; it must
  // be refused instead.
  CheckRefused({{load(&device, 0x1'0000'0001), "4 GiB and a byte"}});

  const ImageInfo info(D3DXIMAGE_INFO{1, 2, 3, 4, D3DFORMAT{5}, D3DRESOURCETYPE{6}, D3DXIFF_HDR});
  EXPECT_THAT((std::vector{info.Width, info.Height, info.Depth, info.MipLevels, UINT(info.Format),
                           UINT(info.ResourceType), UINT(info.ImageFileFormat)}),
              ElementsAre(1, 2, 3, 4, 5, 6, 7));
}

TEST_F(Forwarding, ConstantTables) {
  D3DXConstantTable table(NewReference<ID3DXConstantTable>());
  script.Take();
  const std::string longest(255, 'n');
  EXPECT_EQ(table.FindConstantHandleByName(std::wstring(255, L'n').c_str()), Opaque(77));
  // 254 characters and a two-byte é make 256 bytes, one too many, so the answer is null and
  // nothing is logged.
  EXPECT_EQ(table.FindConstantHandleByName((std::wstring(254, L'n') + L'é').c_str()), nullptr);
  EXPECT_EQ(table.FindConstantHandleByName(nullptr), nullptr);
  table.SetDefaults(&device);
  // Three calls give two log lines: a null device is ignored, while leaving out the argument
  // passes a device that is not the fake, logged as other.
  table.SetDefaults();
  table.SetDefaults(nullptr);
  EXPECT_THAT(script.Take(),
              ElementsAre("GetConstantByName(null, \"" + longest + "\")", "SetDefaults(device)", "SetDefaults(other)"));
  EXPECT_EQ(table.GetBufferSize(), 45u);

  // The table is still alive here, so the refusal is due to the device.
  CheckRefused({{[&] { return table.SetConstantData(nullptr, Opaque(77), Opaque(8), 4); }, "no device"}});
  Check(table,
        {
            {[&] { return table.SetConstantData(&device, Opaque(77), Opaque(8), 4); }, "SetValue(device, 77, 8, 4)"},
            {[&] { return table.SetConstantData(Opaque(77), Opaque(8), 4); }, "SetValue(other, 77, 8, 4)"},
        });
}

TEST_F(Forwarding, InputDevices) {
  script.Take();
  // The keyboard sets its data format while it is built, and a failure there must not stop the
  // construction.
  script.status = E_FAIL;
  DirectInputKeyboard8 keyboard(NewReference<IDirectInputDevice8W>());
  EXPECT_THAT(script.Take(), ElementsAre("SetDataFormat(keys)"));
  using enum DICooperativeLevel;
  Check(keyboard, {
                      {[&] { return keyboard.SetCooperativeLevel(Opaque(5), NonExclusive | Foreground); },
                       "SetCooperativeLevel(5, 6)"},
                      {[&] { return keyboard.Acquire(); }, "Acquire()"},
                      {[&] {
                         return keyboard.ReadStates({Opaque<std::uint8_t>(8), 256});
                       },
                       "GetDeviceState(256, 8)"},
                  });
}

}  // namespace
}  // namespace Sarnel::Testing
