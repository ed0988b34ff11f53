/*
 * Fakes the platform: calls are turned into lines of text, and the global script steers the
 * answers. A fake passes its name and arguments to Record, which writes each argument through
 * Written and Pointee, appends the line to script.calls and returns script.status. Writing an
 * output argument can also fill it, so the text and the answer arise in the same step. There is
 * one fake object for each interface, and NewReference and Release keep a single count for them
 * together. The status is read during the call, so a test must set it beforehand.
 */
#include "tests/interop/recorder.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "interop/ticks.h"

namespace Sarnel::Testing {

Script script;

namespace {

template <class T>
concept Unknown = std::is_convertible_v<T*, IUnknown*>;

// Has no general definition, so using an interface that has no fake stops the build.
template <class Interface>
struct Fake;

// The one object for this interface. Its address is its identity: Pointee compares against it to
// find the name to log.
template <class Interface>
Fake<Interface> theFake;

// Joins the fields with spaces, then drops the leading one. At least one field is needed, because
// substr(1) throws on an empty text.
template <class... Fields>
std::string Braced(Fields... fields) {
  std::ostringstream text;
  ((text << ' ' << fields), ...);
  return '{' + text.str().substr(1) + '}';
}

// How an argument is written down. A record to be filled is given values that tell its fields apart.

std::string Pointee(const void* pointer) { return std::to_string(reinterpret_cast<std::uintptr_t>(pointer)); }
// A constant handle has the type of a string but the number 77 as its address, so it must be
// recognised before the text is read.
std::string Pointee(const char* text) { return text == Opaque<char>(77) ? "77" : '"' + std::string(text) + '"'; }
std::string Pointee(const RECT* r) { return Braced(r->left, r->top, r->right, r->bottom); }
std::string Pointee(const D3DRECT* r) { return Braced(r->x1, r->y1, r->x2, r->y2); }
std::string Pointee(const D3DVIEWPORT9* v) { return Braced(v->X, v->Y, v->Width, v->Height, v->MinZ, v->MaxZ); }
std::string Pointee(const DIDATAFORMAT* format) { return format == &c_dfDIKeyboard ? "keys" : "?"; }
// The unary plus turns byte fields into int; otherwise the stream would print them as characters.
// Just the first element of the list is written.
std::string Pointee(const D3DVERTEXELEMENT9* e) {
  return Braced(e->Stream, e->Offset, +e->Type, +e->Method, +e->Usage, +e->UsageIndex);
}

// Empties the caller's structure after copying it, as the platform may write to it. The tests pass
// the same constant parameters repeatedly, so a wrapper that handed over its source would log
// zeros the next time.
std::string Pointee(D3DPRESENT_PARAMETERS* written) {
  const D3DPRESENT_PARAMETERS p = std::exchange(*written, {});
  return Braced(p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat, p.BackBufferCount, p.MultiSampleType,
                p.MultiSampleQuality, p.SwapEffect, Pointee(p.hDeviceWindow), p.Windowed, p.EnableAutoDepthStencil,
                p.AutoDepthStencilFormat, p.Flags, p.FullScreen_RefreshRateInHz, p.PresentationInterval);
}

/// Each word gets its place in the record, counted from 1, whatever the status.
template <class Record>
requires std::same_as<Record, D3DSURFACE_DESC> || std::same_as<Record, D3DDISPLAYMODE> || std::same_as<Record, D3DCAPS9>
    std::string Pointee(Record* record) {
  // Treats the record as an array of 32-bit words, so D3DDISPLAYMODE, 16 bytes long, gets width 1,
  // height 2, refresh rate 3 and format 4. Copying bytes avoids writing through a pointer of the
  // wrong type.
  for (DWORD i = 1; i <= sizeof *record / 4; ++i)
    std::memcpy(reinterpret_cast<std::byte*>(record) + 4 * (i - 1), &i, 4);
  return "out";
}

std::string Pointee(D3DADAPTER_IDENTIFIER9* identifier) {
  // Fills the driver name to its last byte with no terminator. The description becomes a proper
  // string, since copying the literal brings its terminator along.
  std::memset(identifier, 'd', sizeof *identifier);
  std::ranges::copy("adapter", identifier->Description);
  return "out";
}

// Filled even when the status is a failure, so that the tests can see whether the wrapper discards
// it. The negative pitch shows whether its sign survives.
std::string Pointee(D3DLOCKED_RECT* locked) {
  *locked = {-40, Opaque(41)};
  return "out";
}

std::string Pointee(HDC* context) {
  *context = Opaque<HDC__>(42);
  return "out";
}

std::string Pointee(UINT* size) { return '&' + std::to_string(std::exchange(*size, 43)); }

// Written on success only, unlike the records above. A failed call leaves the caller's old
// pointer, and clearing it is the wrapper's task.
std::string Pointee(void** data) {
  if (SUCCEEDED(script.status)) *data = Opaque(44);
  return "out";
}

// SUCCEEDED holds for S_FALSE as well, so an object and its reference are handed out then too, and
// the receiver has to release it.
template <Unknown Interface>
std::string Pointee(Interface** result) {
  if (SUCCEEDED(script.status)) *result = NewReference<Interface>();
  return "out";
}

// Declared here because Written calls it, and defined at the end because it needs the finished
// fakes with their names.
template <Unknown Interface>
std::string Pointee(Interface* object);

std::string Pointee(IUnknown*) { return "?"; }
// This interface is not an IUnknown; without its own overload it would be logged as an address
// that no test could predict.
std::string Pointee(ID3DXInclude*) { return "include"; }

// Picks the text by type while compiling. A null pointer is settled here, so the Pointee overloads
// may read through theirs. Enumerations and BOOL come out as numbers, and a finished string passes
// through unchanged.
template <class Value>
std::string Written(Value value) {
  if constexpr (std::is_pointer_v<Value>) {
    return value ? Pointee(value) : "null";
  } else if constexpr (std::is_same_v<Value, GUID>) {
    return value == GUID_SysKeyboard ? "keyboard" : value == IID_IDirectInput8W ? "IDirectInput8W" : "?";
  } else {
    return (std::ostringstream() << value).str();
  }
}

// Arguments are taken by value, so a GUID reference arrives as a GUID and matches the branch in
// Written. The comma fold runs from left to right, which keeps the arguments in order, and outputs
// are filled before the status is returned.
template <class... Arguments>
HRESULT Record(const char* name, Arguments... arguments) {
  std::string list;
  ((list += ", " + Written(arguments)), ...);
  // Each argument brought a leading comma and space, so the first pair is cut off; with no
  // arguments there is nothing to erase and the text is, for example, BeginScene(). The inner
  // parentheses matter: name + '(' alone would move the pointer instead of joining text.
  script.calls.push_back(name + ('(' + list.erase(0, 2) + ')'));
  return script.status;
}

UINT Count(HRESULT status) { return static_cast<UINT>(status); }

template <class Interface>
struct Counted : Interface {
  // Adds a line to the log and does not raise the count, so a wrapper that takes an extra
  // reference is noticed as an unexpected call.
  ULONG AddRef() override { return Count(Record(__func__)); }
  // Stays out of the log, so disposal does not disturb the expected calls. The object itself is
  // not freed; only the shared count goes down.
  ULONG Release() override { return Count(--script.references); }
};

// Shared by the compiler's buffers and the constant table. The pointer leads to the scripted
// messages, while the size is a fixed 45 that does not follow their length, so a message must be
// read up to its terminator.
template <class Interface>
struct CountedBuffer : Counted<Interface> {
  void* GetBufferPointer() override { return const_cast<char*>(script.compilerMessages); }
  DWORD GetBufferSize() override { return 45; }
};

// Here and in the fakes below, __func__ supplies the method's own name to the log, so the expected
// texts in the tests must use the interface's spelling.
template <>
struct Fake<IDirect3DSurface9> final : Counted<IDirect3DSurface9> {
  // Logged when the object is passed as an argument; fakes that are not passed to another call
  // have no name.
  static constexpr char Name[] = "surface";
  HRESULT GetDesc(D3DSURFACE_DESC* description) override { return Record(__func__, description); }
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    return Record(__func__, locked, rect, flags);
  }
  HRESULT UnlockRect() override { return Record(__func__); }
  HRESULT GetDC(HDC* context) override { return Record(__func__, context); }
  HRESULT ReleaseDC(HDC context) override { return Record(__func__, context); }
};

template <>
struct Fake<IDirect3DTexture9> final : Counted<IDirect3DTexture9> {
  static constexpr char Name[] = "texture";
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** result) override { return Record(__func__, level, result); }
};

template <>
struct Fake<IDirect3DSwapChain9> final : Counted<IDirect3DSwapChain9> {
  HRESULT Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirtyRegion,
                  DWORD flags) override {
    return Record(__func__, source, destination, window, dirtyRegion, flags);
  }
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** result) override {
    return Record(__func__, index, type, result);
  }
};

template <>
struct Fake<IDirect3DVertexBuffer9> final : Counted<IDirect3DVertexBuffer9> {
  static constexpr char Name[] = "vertices";
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    return Record(__func__, offset, size, data, flags);
  }
  HRESULT Unlock() override { return Record(__func__); }
};

template <>
struct Fake<IDirect3DIndexBuffer9> final : Counted<IDirect3DIndexBuffer9> {
  static constexpr char Name[] = "indices";
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
    return Record(__func__, offset, size, data, flags);
  }
  HRESULT Unlock() override { return Record(__func__); }
};

template <>
struct Fake<IDirect3DVertexShader9> final : Counted<IDirect3DVertexShader9> {
  static constexpr char Name[] = "vertexShader";
  // The size is both input and output: &20 in the log is the room offered, and the caller finds 43
  // afterwards.
  HRESULT GetFunction(void* data, UINT* size) override { return Record(__func__, data, size); }
};

template <>
struct Fake<IDirect3DPixelShader9> final : Counted<IDirect3DPixelShader9> {
  static constexpr char Name[] = "pixelShader";
  HRESULT GetFunction(void* data, UINT* size) override { return Record(__func__, data, size); }
};

template <>
struct Fake<IDirect3DVertexDeclaration9> final : Counted<IDirect3DVertexDeclaration9> {
  static constexpr char Name[] = "declaration";
};

template <>
struct Fake<IDirect3DDevice9> final : Counted<IDirect3DDevice9> {
  static constexpr char Name[] = "device";
  HRESULT TestCooperativeLevel() override { return Record(__func__); }
  UINT GetAvailableTextureMem() override { return Count(Record(__func__)); }
  HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* image) override {
    return Record(__func__, hotSpotX, hotSpotY, image);
  }
  void SetCursorPosition(int x, int y, DWORD flags) override { Record(__func__, x, y, flags); }
  BOOL ShowCursor(BOOL show) override { return Record(__func__, show); }
  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** result) override {
    return Record(__func__, parameters, result);
  }
  HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** result) override { return Record(__func__, index, result); }
  UINT GetNumberOfSwapChains() override { return Count(Record(__func__)); }
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override { return Record(__func__, parameters); }
  HRESULT Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirtyRegion) override {
    return Record(__func__, source, destination, window, dirtyRegion);
  }
  HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** result) override {
    return Record(__func__, swapChain, index, type, result);
  }
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** result, HANDLE* shared) override {
    return Record(__func__, width, height, levels, usage, format, pool, result, shared);
  }
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** result,
                             HANDLE* shared) override {
    return Record(__func__, length, usage, fvf, pool, result, shared);
  }
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** result,
                            HANDLE* shared) override {
    return Record(__func__, length, usage, format, pool, result, shared);
  }
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample, DWORD quality,
                             BOOL lockable, IDirect3DSurface9** result, HANDLE* shared) override {
    return Record(__func__, width, height, format, multisample, quality, lockable, result, shared);
  }
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                    DWORD quality, BOOL discard, IDirect3DSurface9** result, HANDLE* shared) override {
    return Record(__func__, width, height, format, multisample, quality, discard, result, shared);
  }
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** result, HANDLE* shared) override {
    return Record(__func__, width, height, format, pool, result, shared);
  }
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override { return Record(__func__, index, surface); }
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override { return Record(__func__, surface); }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** result) override { return Record(__func__, result); }
  HRESULT BeginScene() override { return Record(__func__); }
  HRESULT EndScene() override { return Record(__func__); }
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
    return Record(__func__, count, rects, flags, color, z, stencil);
  }
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override { return Record(__func__, viewport); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override { return Record(__func__, state, value); }
  // The parameter is the base interface, which has no fake; Pointee maps it to the texture's fake
  // to find the name.
  HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override {
    return Record(__func__, sampler, texture);
  }
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) override {
    return Record(__func__, sampler, state, value);
  }
  HRESULT SetScissorRect(const RECT* rect) override { return Record(__func__, rect); }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override {
    return Record(__func__, type, startVertex, primitiveCount);
  }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount, UINT startIndex,
                               UINT primitiveCount) override {
    return Record(__func__, type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
  }
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** result) override {
    return Record(__func__, elements, result);
  }
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override {
    return Record(__func__, declaration);
  }
  HRESULT SetFVF(DWORD fvf) override { return Record(__func__, fvf); }
  HRESULT CreateVertexShader(const DWORD* tokens, IDirect3DVertexShader9** result) override {
    return Record(__func__, tokens, result);
  }
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override { return Record(__func__, shader); }
  HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override {
    return Record(__func__, start, data, count);
  }
  HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override {
    return Record(__func__, start, data, count);
  }
  HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override {
    return Record(__func__, start, data, count);
  }
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override {
    return Record(__func__, stream, buffer, offset, stride);
  }
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override { return Record(__func__, buffer); }
  HRESULT CreatePixelShader(const DWORD* tokens, IDirect3DPixelShader9** result) override {
    return Record(__func__, tokens, result);
  }
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return Record(__func__, shader); }
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override {
    return Record(__func__, start, data, count);
  }
  HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override {
    return Record(__func__, start, data, count);
  }
  HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override {
    return Record(__func__, start, data, count);
  }

  // The vertices are written out by value, because a test could not foresee the address of the
  // wrapper's data. The buffer must hold two vertices of 16 bytes, since 32 bytes are copied
  // whatever count and stride say.
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override {
    struct {
      float x, y, z;
      DWORD color;
    } ends[2];
    std::memcpy(ends, vertices, sizeof ends);
    const auto written = [](const auto& end) { return Braced(end.x, end.y, end.z, end.color); };
    return Record(__func__, type, primitiveCount, written(ends[0]) + written(ends[1]), stride);
  }
};

template <>
struct Fake<IDirect3D9> final : Counted<IDirect3D9> {
  UINT GetAdapterCount() override { return Count(Record(__func__)); }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override {
    return Record(__func__, adapter, flags, identifier);
  }
  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override { return Count(Record(__func__, adapter, format)); }
  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override {
    return Record(__func__, adapter, format, index, mode);
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
    return Record(__func__, adapter, type, caps);
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD flags, D3DPRESENT_PARAMETERS* parameters,
                       IDirect3DDevice9** result) override {
    return Record(__func__, adapter, type, focusWindow, flags, parameters, result);
  }
};

template <>
struct Fake<IDirectInputDevice8W> final : Counted<IDirectInputDevice8W> {
  HRESULT Acquire() override { return Record(__func__); }
  HRESULT GetDeviceState(DWORD size, void* data) override { return Record(__func__, size, data); }
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override { return Record(__func__, format); }
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override { return Record(__func__, window, flags); }
};

template <>
struct Fake<IDirectInput8W> final : Counted<IDirectInput8W> {
  HRESULT CreateDevice(REFGUID device, IDirectInputDevice8W** result, IUnknown* outer) override {
    return Record(__func__, device, result, outer);
  }
};

template <>
struct Fake<ID3DXBuffer> final : CountedBuffer<ID3DXBuffer> {};

template <>
struct Fake<ID3DXConstantTable> final : CountedBuffer<ID3DXConstantTable> {
  HRESULT SetDefaults(IDirect3DDevice9* device) override { return Record(__func__, device); }
  HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data, UINT size) override {
    return Record(__func__, device, constant, data, size);
  }

  // Answers with handle 77 whatever the status is. When SetValue gets that handle back, it is
  // logged as 77 and not read as a name.
  D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override {
    Record(__func__, parent, name);
    return Opaque<char>(77);
  }
};

// A base texture is compared as a texture, since that is its only fake here. An object that is not
// the one fake of its interface, such as a device proxy, is logged as other.
template <Unknown Interface>
std::string Pointee(Interface* object) {
  using Whole = std::conditional_t<std::is_same_v<Interface, IDirect3DBaseTexture9>, IDirect3DTexture9, Interface>;
  return object == &theFake<Whole> ? Fake<Whole>::Name : "other";
}

}  // namespace

// Returns the same object each time and only raises the count, so two references cannot be told
// apart by address.
template <class Interface>
Interface* NewReference() {
  ++script.references;
  return &theFake<Interface>;
}

// The template is defined in this file, so each interface that a test asks for has to be
// instantiated here. IDirect3D9 and IDirectInput8W are not listed because the functions below
// create them within this file.
template ID3DXBuffer* NewReference();
template ID3DXConstantTable* NewReference();
template IDirect3DDevice9* NewReference();
template IDirect3DIndexBuffer9* NewReference();
template IDirect3DPixelShader9* NewReference();
template IDirect3DSurface9* NewReference();
template IDirect3DSwapChain9* NewReference();
template IDirect3DTexture9* NewReference();
template IDirect3DVertexBuffer9* NewReference();
template IDirect3DVertexDeclaration9* NewReference();
template IDirect3DVertexShader9* NewReference();
template IDirectInputDevice8W* NewReference();

}  // namespace Sarnel::Testing

using namespace Sarnel::Testing;

// Takes the next scripted reading. The list must hold one for each read: at(0) throws on an empty
// list, and leaving a noexcept function that way ends the program.
std::uint64_t Sarnel::Interop::ReadCPUTicks() noexcept {
  const std::uint64_t ticks = script.ticks.at(0);
  script.ticks.pop_front();
  return ticks;
}

void Sleep(DWORD milliseconds) { Record(__func__, milliseconds); }

// Only the null name, meaning the program itself, gives a module; its 46 turns up in the
// DirectInput8Create line.
HMODULE GetModuleHandleW(const WCHAR* name) { return Opaque<HINSTANCE__>(name ? 0 : 46); }

BOOL GetClientRect(HWND, RECT*) { return FALSE; }
BOOL ClientToScreen(HWND, POINT*) { return FALSE; }
HWND WindowFromPoint(POINT) { return script.windowUnderCursor; }

BOOL GetCursorPos(POINT* point) {
  *point = script.cursor;
  return TRUE;
}

// The status is widened with its sign, so -2 stays -2 as an LRESULT.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Record(__func__, window, message, wParam, lParam);
}

// A multi-byte code page: a character beyond ASCII becomes "<>", and U+FFFD cannot be converted.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* text, int length, char* buffer, int capacity,
                        const char* defaultChar, BOOL* usedDefaultChar) {
  // Each conversion is held to these arguments: the ANSI code page, no best-fit characters, and a
  // terminated text, as length -1 says. The sizes below therefore include the terminator.
  EXPECT_TRUE(codePage == 0 && flags == 0x400 && length == -1 && !defaultChar && !usedDefaultChar);
  std::string bytes;
  for (const WCHAR character : std::wstring_view(text)) {
    if (character == 0xFFFD) return 0;
    bytes += character < 0x80 ? std::string{static_cast<char>(character)} : "<>";
  }
  const int size = static_cast<int>(bytes.size()) + 1;
  // With capacity 0 nothing is copied, so the buffer may be null while the size is asked for.
  std::copy_n(bytes.c_str(), std::min(size, capacity), buffer);
  // For a text of three converted bytes the size is 4: capacity 0 or 4 returns 4, while capacity 3
  // returns 0 after filling the buffer.
  return capacity == 0 || size <= capacity ? size : 0;
}

// Widens one byte to one character. The length must be a real count, as -1 would copy nothing, and
// no terminator is added beyond it.
int MultiByteToWideChar(UINT, DWORD, const char* text, int length, WCHAR* buffer, int) {
  std::copy_n(text, length, buffer);
  return length;
}

const DIDATAFORMAT c_dfDIKeyboard{};

// Without the cast the void** overload would write the number 44; as an interface pointer, the
// output gets a counted fake.
HRESULT DirectInput8Create(HINSTANCE module, DWORD version, REFIID interfaceId, void** result, IUnknown* outer) {
  return Record(__func__, module, version, interfaceId, reinterpret_cast<IDirectInput8W**>(result), outer);
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  return FAILED(Record(__func__, sdkVersion)) ? nullptr : NewReference<IDirect3D9>();
}

HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* macros, ID3DXInclude* include,
                          const char* entryPoint, const char* profile, DWORD flags, ID3DXBuffer** code,
                          ID3DXBuffer** messages, ID3DXConstantTable** constants) {
  // The messages do not depend on the status, so a successful compile can carry them too. They are
  // kept out of the logged arguments, and the output is left untouched when there are none.
  if (script.compilerMessages) *messages = NewReference<ID3DXBuffer>();
  return Record(__func__, source, length, macros, include, entryPoint, profile, flags, code, constants);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* file, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture9** result) {
  return Record(__func__, device, file, size, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                colorKey, info, palette, result);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const PALETTEENTRY* destinationPalette,
                                  const RECT* destinationRect, const void* source, D3DFORMAT sourceFormat,
                                  UINT sourcePitch, const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                  DWORD filter, D3DCOLOR colorKey) {
  // The palettes are logged too, so the nulls in the expected text show that the wrapper passes
  // none.
  return Record(__func__, destination, destinationPalette, destinationRect, source, sourceFormat, sourcePitch,
                sourcePalette, sourceRect, filter, colorKey);
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY* destinationPalette,
                                   const RECT* destinationRect, IDirect3DSurface9* source,
                                   const PALETTEENTRY* sourcePalette, const RECT* sourceRect, DWORD filter,
                                   D3DCOLOR colorKey) {
  return Record(__func__, destination, destinationPalette, destinationRect, source, sourcePalette, sourceRect, filter,
                colorKey);
}
