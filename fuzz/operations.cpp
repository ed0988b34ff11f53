// A random sequence of public operations, with hostile arguments, disposals in any order and lost devices. The one
// thing kept honest is what no callee can check: that a pointer leads to as much memory as its count says.

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>

#include "headless/desktop.h"
#include "headless/pixels/format.h"
#include "tests/support/compiling.h"
#include "tests/support/rig.h"

namespace Sarnel::Testing {
namespace {

// Number indexes this with the bytes 0xF0 to 0xFF, so it must have exactly 16 entries.
constexpr std::uint32_t OddNumbers[] = {63,         64,         200,        255,        256,        4097,
                                        0xFFFF,     0x10000,    0x3F000000, 0x3F800000, 0x7F800000, 0x7FC00000,
                                        0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};

// Pairs of a profile and a source. The last source declares no sampler itself and compiles only if
// its include supplies one named s.
constexpr const wchar_t* Sources[][2] = {
    {L"vs_1_1",
     L"float4 a[9]; float4 main(float4 p : POSITION, out float4 t : TEXCOORD0) : POSITION { t = a[p.x]; return p; }"},
    {L"vs_2_0",
     L"bool b = true; int n; float4x4 a; float4 main(float4 p : POSITION) : POSITION { for (int i = 0; i < n; ++i) if "
     L"(b) p = mul(p, a); return p; }"},
    {L"ps_2_0",
     L"#include <s>\nstruct { float2 b; } a[2]; float4 main(float2 t : TEXCOORD0) : COLOR { return tex2D(s, t + "
     L"a[1].b); }"},
};

// Shade looks these up in whichever table it has picked, so a name may well belong to another
// source: a[1].b fits only the last one.
constexpr const wchar_t* ConstantNames[] = {L"a", L"a[1]", L"a[1].b", L"b", L"n", L"s", L"", nullptr};

/// A 2 by 2 image.
constexpr std::string_view ImageFile = "P6 2 2 255 abcdefghijkl";

/// Two wrappers of a kind. A slot that has been emptied gets a wrapper that holds nothing.
template <class Wrapper>
using Slots = std::array<std::unique_ptr<Wrapper>, 2>;

class Engine {
public:
  /// Starts with something of every kind and ready to draw, which chance alone would seldom reach.
  explicit Engine(std::span<const std::uint8_t> input) : _input(input) {
    // Four vertices of five floats each, a position and a texture coordinate. That is 20 bytes a
    // vertex, which the FVF and the stride set below must match.
    constexpr float Corners[] = {-1, -1, 0, 0, 0, -1, 1, 0, 0, 1, 1, 1, 0, 2, 1, 1, -1, 1, 9, 0};
    constexpr std::uint16_t Indices[] = {0, 1, 2, 0, 2, 3};
    // Whatever name is asked for, the answer is the sampler that the pixel shader in Sources reads
    // from.
    _include.serve = [](auto, auto) { return L"sampler2D s;"; };
    First<Direct3DVertexBuffer9>() = _rig.MakeVertexBuffer(std::as_bytes(std::span(Corners)));
    First<Direct3DIndexBuffer9>() = _rig.MakeIndexBuffer(std::as_bytes(std::span(Indices)), D3DFormat::INDEX16);
    First<Direct3DSurface9>() = _rig.BackBuffer();
    // From here on the device lives in a slot, where Dispose and CreateDevice can reach it like
    // any other wrapper. What is fetched through the rig above is fetched before the rig gives its
    // device up.
    Direct3DDevice9& device = *(First<Direct3DDevice9>() = std::move(_rig.device));
    Require(device.CreateTexture(8, 8, 0, D3DUsage::RenderTarget | D3DUsage::AutoGenMipMap, D3DFormat::A8R8G8B8,
                                 D3DPool::Default, First<Direct3DTexture9>()));
    Require(device.SetTexture(0, First<Direct3DTexture9>().get()));
    Require(device.SetFVF(D3DFVF::XYZ | D3DFVF::Tex1));
    Require(device.SetStreamSource(0, First<Direct3DVertexBuffer9>().get(), 0, 20));
    Require(device.SetIndices(First<Direct3DIndexBuffer9>().get()));
    // The scene is left open, so a Draw step can draw at once without the input first having to
    // find BeginScene.
    Require(device.BeginScene());
  }
  // Desk may have lost the display, which is not part of this object, so it is restored for the
  // next input. This body runs before the members are destroyed, so the wrappers go while the
  // display is back.
  ~Engine() { Headless::RestoreDisplay(); }

  void Run() {
    constexpr void (Engine::*Steps[])() = {&Engine::Present, &Engine::Create, &Engine::Bind,  &Engine::Draw,
                                           &Engine::Lock,    &Engine::Load,   &Engine::Shade, &Engine::Dispose,
                                           &Engine::Desk,    &Engine::Ask};
    while (!_input.empty()) (this->*Pick(Steps))();
  }

private:
  // Arguments. Calls below take them in whatever order the compiler likes.

  std::uint8_t Byte() {
    if (_input.empty()) return 0;
    // The exchange shortens the input and returns the old span, whose front is the byte wanted.
    return std::exchange(_input, _input.subspan(1)).front();
  }

  template <class Range>
  auto Pick(Range&& range) -> decltype(range[0]) {
    // Gives a reference into the range where indexing does, which lets Slot hand out the slot
    // itself. For a temporary range, as in Window, the result must be copied within the same full
    // expression. The range must not be empty.
    return range[Byte() % std::size(range)];
  }

  /// Mostly small, now and then odd.
  template <class As = std::uint32_t>
  As Number(unsigned limit = 17) {
    const std::uint8_t byte = Byte();
    // The limit is exclusive: with 17, a byte of 37 gives 3. The byte 0xF2 gives 200, the third
    // odd number, whatever the limit, so callers can never rely on the limit.
    return static_cast<As>(byte < 0xF0 ? byte % limit : OddNumbers[byte - 0xF0]);
  }

  template <class As>
  As Bits() {
    // Two bytes give any combination of the low 16 bits, which suits flags. Higher bits stay
    // clear.
    return static_cast<As>(Byte() | Byte() << 8);
  }

  bool Flag() { return (Byte() & 1) != 0; }
  Rectangle Area() { return {Number<int>(), Number<int>(), Number<int>(), Number<int>()}; }
  std::optional<Rectangle> MaybeArea() { return Flag() ? std::optional(Area()) : std::nullopt; }
  D3DFormat Format() {
    // An odd byte gives an arbitrary number, which need not be a format at all. An even one picks
    // from the list of known formats.
    return Flag() ? Number<D3DFormat>(120) : static_cast<D3DFormat>(Pick(Headless::Pixels::AllFormats()).id);
  }
  D3DPool Pool() { return Number<D3DPool>(4); }
  void* Window() {
    // Two windows, of which the second is null until Desk opens it, then a pointer to something
    // that is no window, and null.
    return Pick(
        std::array{_rig.window.get(), _otherWindow.get(), static_cast<void*>(this), static_cast<void*>(nullptr)});
  }

  PresentParameters Parameters() {
    // Half the time these are the rig's own parameters, since arbitrary ones would rarely describe
    // something that can be created.
    if (!Flag()) return _rig.parameters;
    return {Number(), Number(), Format(), Number(4), {},       0, Number<D3DSwapEffect>(4),
            Window(), Flag(),   Flag(),   Format(),  Number(), 0, {}};
  }

  template <class Wrapper>
  std::unique_ptr<Wrapper>& Slot() {
    // Finds the pair by its type, so each wrapper type may occur only once in _slots. The chosen
    // slot may be empty: callers either pass its possibly null pointer on or let a call store a
    // new wrapper in it.
    return Pick(std::get<Slots<Wrapper>>(_slots));
  }

  template <class Wrapper>
  std::unique_ptr<Wrapper>& First() {
    return std::get<Slots<Wrapper>>(_slots).front();
  }

  template <class Wrapper>
  Wrapper& Some() {
    std::unique_ptr<Wrapper>& slot = Slot<Wrapper>();
    // Unlike Slot, this always yields an object to call. The hollow wrapper stays in the slot, so
    // later steps can meet it too.
    if (!slot) slot = std::make_unique<Wrapper>(nullptr);
    return *slot;
  }

  Direct3DDevice9& Device() { return Some<Direct3DDevice9>(); }
  std::unique_ptr<Direct3DSurface9>& Surface() { return Slot<Direct3DSurface9>(); }

  // Steps.

  void Present() {
    switch (Byte() % 9) {
      case 0: Device().Present(MaybeArea(), MaybeArea(), Window()); break;
      case 1: Some<Direct3DSwapChain9>().Present(MaybeArea(), MaybeArea(), Window()); break;
      case 2: Device().Reset(Parameters()); break;
      case 3: Device().GetSwapChain(Number(2), Slot<Direct3DSwapChain9>()); break;
      case 4: Device().CreateAdditionalSwapChain(Parameters(), Slot<Direct3DSwapChain9>()); break;
      case 5: Device().GetBackBuffer(Number(2), Number(3), Surface()); break;
      case 6: Some<Direct3DSwapChain9>().GetBackBuffer(Number(3), Surface()); break;
      case 7: Device().GetDepthStencilSurface(Surface()); break;
      default:
        // A new device may take the place of one whose textures and buffers are still in their
        // slots, so later steps can mix objects of different devices.
        _rig.library.CreateDevice(Number<int>(1), D3DDeviceType::Hal, Window(),
                                  D3DDeviceCreateFlags::MixedVertexprocessing, Parameters(), Slot<Direct3DDevice9>());
    }
  }

  void Create() {
    // Only the last case uses these, but they are built for each, so every Create step spends six
    // bytes here before it picks a device and a case.
    const D3DVertexElement elements[] = {
        {0, Number<D3DDeclType>(18), Number<D3DDeclUsage>(14)},
        {Number<std::uint16_t>(2), Number<std::uint16_t>(), Number<D3DDeclType>(18), {}, Number<D3DDeclUsage>(14), 0},
        D3DVertexElement::End};
    Direct3DDevice9& device = Device();
    switch (Byte() % 8) {
      case 0:
        device.CreateTexture(Number(), Number(), Number(4), Bits<D3DUsage>(), Format(), Pool(),
                             Slot<Direct3DTexture9>());
        break;
      case 1: Some<Direct3DTexture9>().GetSurfaceLevel(Number(4), Surface()); break;
      case 2:
        device.CreateVertexBuffer(Number(240), Bits<D3DUsage>(), Bits<D3DFVF>(), Pool(), Slot<Direct3DVertexBuffer9>());
        break;
      case 3:
        device.CreateIndexBuffer(Number(240), Bits<D3DUsage>(), Flag() ? D3DFormat::INDEX32 : D3DFormat::INDEX16,
                                 Pool(), Slot<Direct3DIndexBuffer9>());
        break;
      case 4:
        device.CreateRenderTarget(Number(), Number(), Format(), Number<D3DMultisampleType>(1), 0, Flag(), Surface());
        break;
      case 5: device.CreateDepthStencilSurface(Number(), Number(), Format(), {}, Number(1), Flag(), Surface()); break;
      case 6: device.CreateOffscreenPlainSurface(Number(), Number(), Format(), Pool(), Surface()); break;
      default: device.CreateVertexDeclaration(elements, Slot<Direct3DVertexDeclaration9>());
    }
  }

  void Bind() {
    Direct3DDevice9& device = Device();
    switch (Byte() % 12) {
      // Here and in the cases below the pointer may be null, or lead to a wrapper that is disposed
      // or was made by another device.
      case 0: device.SetVertexDeclaration(Slot<Direct3DVertexDeclaration9>().get()); break;
      case 1: device.SetFVF(Bits<D3DFVF>()); break;
      case 2: device.SetIndices(Slot<Direct3DIndexBuffer9>().get()); break;
      case 3: device.SetStreamSource(Number(2), Slot<Direct3DVertexBuffer9>().get(), Number(), Number(40)); break;
      case 4: device.SetRenderTarget(Number(1), Surface().get()); break;
      case 5: device.SetDepthStencilSurface(Surface().get()); break;
      case 6: device.SetTexture(Number(2), Slot<Direct3DTexture9>().get()); break;
      case 7: device.SetVertexShader(Slot<Direct3DVertexShader9>().get()); break;
      case 8: device.SetPixelShader(Slot<Direct3DPixelShader9>().get()); break;
      case 9: device.SetRenderState(Number<D3DRenderState>(212), Number()); break;
      case 10: device.SetSamplerState(Number(2), Number<D3DSamplerState>(), Number()); break;
      default: device.SetScissorRect(Area());
    }
  }

  void Draw() {
    Direct3DDevice9& device = Device();
    switch (Byte() % 7) {
      case 0: device.BeginScene(); break;
      case 1: device.EndScene(); break;
      case 2:
        // The depth is a number's bits read as a float: the odd 0x3F800000 becomes 1.0, while a
        // small number becomes a value barely above zero.
        device.Clear(MaybeArea(), Number<D3DClearFlags>(8), Number(), std::bit_cast<float>(Number()), Number());
        break;
      case 3: device.DrawPrimitive(Number<D3DPrimitiveType>(7), Number(3), Number(4)); break;
      case 4:
        device.DrawIndexedPrimitive(Number<D3DPrimitiveType>(7), Number<int>(2), Number(), Number(), Number(4),
                                    Number(4));
        break;
      case 5: device.DebugDraw(); break;
      default: device.DebugViewport();
    }
  }

  void LockSurface() {
    Direct3DSurface9& surface = Some<Direct3DSurface9>();
    const Rectangle area = Flag() ? Area() : BoundsOf(surface);
    D3DLockedRect locked;
    // Without a successful lock there is no pointer or pitch to use. The code below also relies on
    // success for a known format and for sides that are not negative.
    if (!surface.LockRect(area, Bits<D3DLock>(), locked).IsSuccess()) return;
    const auto& format = *Headless::Pixels::FindFormat(static_cast<D3DFORMAT>(surface.Description().Format));
    auto* row = static_cast<std::uint8_t*>(locked.pBits);
    // Counts rows of blocks, not of pixels: in a format with blocks of 4 by 4, a height of 8 is
    // two rows. Only the rectangle's own bytes are written, although the pitch may be larger.
    for (std::size_t y = 0; y < format.Blocks(static_cast<std::uint32_t>(area.height)); ++y, row += locked.Pitch) {
      std::fill_n(row, format.RowBytes(static_cast<std::uint32_t>(area.width)), Byte());
    }
    // Half the time the surface stays locked, so that later steps meet it in that state.
    if (!Flag()) surface.UnlockRect();
  }

  template <class Buffer>
  void LockBuffer() {
    Buffer& buffer = Some<Buffer>();
    // Kept in a variable because the fill below must write exactly as many bytes as the lock was
    // asked for.
    const std::uint32_t size = Number(240);
    void* data = nullptr;
    if (buffer.Lock(Number(), size, data, Bits<D3DLockFlags>()).IsSuccess()) {
      std::generate_n(static_cast<std::uint8_t*>(data), size, [&] { return Byte(); });
    }
    // Also reached after a failed lock, so a buffer may be unlocked that was never locked.
    if (!Flag()) buffer.Unlock();
  }

  void Lock() {
    switch (Byte() % 6) {
      case 0: LockSurface(); break;
      case 1: Some<Direct3DSurface9>().UnlockRect(); break;
      // The context is shared by all surfaces, so the next case may release it on a surface it did
      // not come from, release it twice, or pass null.
      case 2: Some<Direct3DSurface9>().GetDC(_context); break;
      case 3: Some<Direct3DSurface9>().ReleaseDC(_context); break;
      case 4: LockBuffer<Direct3DVertexBuffer9>(); break;
      default: LockBuffer<Direct3DIndexBuffer9>();
    }
  }

  void Load() {
    // The shift binds before the or. The upper half is usually 0, since a limit of 1 leaves only
    // the odd numbers to set it.
    const std::uint32_t filter = Number(6) | Number(1) << 16;
    // Each value lies between -2 and 9, so the far edges reach 18 at most. The call below is not
    // told how large _memory is: with a pitch of at most 255, the last of 18 rows starts at byte
    // 4335 of its 8192.
    const Rectangle inMemory{Byte() % 12 - 2, Byte() % 12 - 2, Byte() % 12 - 2, Byte() % 12 - 2};
    // Half the time the last byte is cut off, which leaves the image one byte short of its twelve
    // bytes of pixels.
    const std::span file(reinterpret_cast<const std::uint8_t*>(ImageFile.data()), ImageFile.size() - Byte() % 2);
    switch (Byte() % 3) {
      case 0:
        D3DX::LoadSurfaceFromMemory(Surface().get(), Area(), _memory.data(), Format(), Byte(), inMemory, filter,
                                    Number());
        break;
      case 1: D3DX::LoadSurfaceFromSurface(Surface().get(), Area(), Surface().get(), Area(), filter, Number()); break;
      default:
        // One side stays small, for the loader fits any size to the device and would then take seconds.
        D3DX::CreateTextureFromFileInMemoryEx(&Device(), file, Number(), Byte() % 5, Number(), Bits<D3DUsage>(),
                                              Format(), Pool(), static_cast<D3DXImageFilter>(filter),
                                              Number<D3DXImageFilter>(6), Number(), Slot<Direct3DTexture9>());
    }
  }

  void Compile() {
    const auto [profile, source] = Pick(Sources);
    Compilation shader(source, profile, &_include, Number<D3DXCompileShaderFlags>());
    // The table is stored even if there is no code, so the slot may end up empty.
    Slot<D3DXConstantTable>() = std::move(shader.table);
    if (!shader.code) return;
    // Both creators get the same code, so one of them is handed a shader of the wrong kind.
    Device().CreateVertexShader(shader.code->GetBufferPointer(), Slot<Direct3DVertexShader9>());
    Device().CreatePixelShader(shader.code->GetBufferPointer(), Slot<Direct3DPixelShader9>());
  }

  void Shade() {
    D3DXConstantTable& table = Some<D3DXConstantTable>();
    const auto type = Number<ShaderType>(2);
    // Changes one of the first 64 words on each Shade step, whichever case follows. The array is
    // never reset, so the constants sent grow more varied as the run goes on.
    _memory[Byte() % 64] = Number();
    const auto* integers = reinterpret_cast<const std::int32_t*>(_memory.data());
    switch (Byte() % 9) {
      case 0: Compile(); break;
      // The handle outlives this step, so the cases below may use it with the other table, or
      // after its own table is gone.
      case 1: _constant = table.FindConstantHandleByName(Pick(ConstantNames)); break;
      case 2: table.SetConstantData(&Device(), _constant, _memory.data(), Byte()); break;
      case 3: Captured(table, [&] { table.SetConstantData(_constant, _memory.data(), Byte()); }); break;
      case 4: Captured(table, [&] { Flag() ? table.SetDefaults() : table.SetDefaults(&Device()); }); break;
      case 5: Device().SetShaderConstantF(type, Number(), reinterpret_cast<const float*>(integers), Number()); break;
      case 6: Device().SetShaderConstantI(type, Number(), integers, Number()); break;
      case 7: Device().SetShaderConstantB(type, Number(), integers, Number()); break;
      default: Some<Direct3DPixelShader9>().GetFunction(_memory.data(), Number(240));
    }
  }

  void Dispose() {
    // Disposing leaves the wrapper in its slot, where later steps can still call it. Otherwise the
    // slot is emptied, which does nothing if it is empty already.
    const auto dispose = [&](auto& slot) { Flag() && slot ? slot->Dispose() : slot.reset(); };
    int kind = Byte() % 12;
    // Goes through all eleven kinds and counts down at each, acting where the count is 0. A kind
    // of 2 acts on the textures and ends at -9. Only 11 matches none and ends at 0, which selects
    // the line below. A new kind in _slots needs the 12 above raised too.
    std::apply([&](auto&... kinds) { ((kind-- == 0 ? dispose(Pick(kinds)) : void()), ...); }, _slots);
    if (kind == 0) Flag() ? _rig.library.Dispose() : _include.Dispose();
  }

  void Desk() {
    std::array<std::uint8_t, 256> keys;
    switch (Byte() % 10) {
      case 0: Flag() ? Headless::LoseDisplay() : Headless::RestoreDisplay(); break;
      // Replaces a window that a device or swap chain may still have been set up with. Either side
      // may be 0.
      case 1: (Flag() ? _rig.window : _otherWindow) = OpenWindow(Byte() % 20, Byte() % 20); break;
      case 2: Device().SetCursorProperties(Number<int>(), Number<int>(), Surface().get()); break;
      case 3: Device().SetCursorPosition(Number<int>(40), Number<int>(40)); break;
      case 4: WinApi::TestWindowPoint(Window()); break;
      case 5: WinApi::ClientToScreen(Window(), {Number<int>(), Number<int>()}); break;
      case 6: DirectInput8::Instance().CreateKeyboard(Slot<DirectInputKeyboard8>()); break;
      case 7: Some<DirectInputKeyboard8>().SetCooperativeLevel(Window(), Number<DICooperativeLevel>(32)); break;
      case 8: Some<DirectInputKeyboard8>().Acquire(); break;
      default: Some<DirectInputKeyboard8>().ReadStates(keys);
    }
  }

  void Ask() {
    // The answers are not looked at. They only give the calls somewhere to write.
    D3DAdapterIdentifier identifier;
    DisplayMode mode;
    D3DCaps caps;
    switch (Byte() % 8) {
      case 0: _rig.library.GetAdapterIdentifier(Number(2), identifier); break;
      case 1: _rig.library.GetAdapterModeCount(Number(2), Format()); break;
      case 2: _rig.library.EnumAdapterModes(Number(2), Format(), Number(), mode); break;
      case 3: _rig.library.GetDeviceCaps(Number(2), caps); break;
      case 4: Device().TestCooperativeLevel(); break;
      case 5: Device().GetAvailableTextureMem(); break;
      case 6: Device().ShowCursor(Flag()); break;
      default: Some<Direct3DVertexShader9>().GetFunctionSize();
    }
  }

  std::span<const std::uint8_t> _input;
  Rig _rig{16, 16};
  std::shared_ptr<void> _otherWindow;
  IncludeFunction _include;
  // Declared after the rig, the other window and the include handler, so the wrappers are
  // destroyed before those. The order also decides which kind a byte selects in Dispose, so
  // changing it changes what a saved input does.
  std::tuple<Slots<Direct3DDevice9>, Slots<Direct3DSwapChain9>, Slots<Direct3DTexture9>, Slots<Direct3DSurface9>,
             Slots<Direct3DVertexBuffer9>, Slots<Direct3DIndexBuffer9>, Slots<Direct3DVertexDeclaration9>,
             Slots<Direct3DVertexShader9>, Slots<Direct3DPixelShader9>, Slots<D3DXConstantTable>,
             Slots<DirectInputKeyboard8>>
      _slots;
  std::array<std::uint32_t, 2048> _memory{};  ///< Enough for every register, and for the largest rectangle read.
  void* _context = nullptr;
  void* _constant = nullptr;
};

}  // namespace
}  // namespace Sarnel::Testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Sarnel::Testing::Engine({data, size}).Run();
  return 0;
}
