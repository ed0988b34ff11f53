// Direct3D 9's interfaces. The device has all its methods, in the platform's order, because the library implements
// that interface too; the others have those that the library and the layer call.

#pragma once

#include <windows.h>

#include <d3d9types.h>

// `SUCCEEDED` and `FAILED` go by the sign of an `HRESULT`, so zero and positive values are
// successes.
inline constexpr HRESULT D3D_OK = 0;
// The top bit is clear, so this is a success too, and a caller that compares with `D3D_OK` would
// take it for a failure.
inline constexpr HRESULT D3DOK_NOAUTOGEN = 0x0876086F;
// The errors have the top bit set, which a signed 32-bit `HRESULT` cannot hold as a positive
// number; the cast spells out the change to a negative one. The low 16 bits are the code: 0x017C
// is 380.
inline constexpr auto D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017C);
inline constexpr auto D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866);
// A lost device cannot be reset yet; one that answers `D3DERR_DEVICENOTRESET` can.
inline constexpr auto D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868);
inline constexpr auto D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869);
inline constexpr auto D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086A);
inline constexpr auto D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086C);

// Pointers are all that the methods below need of these. The last four stay incomplete here, so
// their pointers can be passed along but not called through or converted to a base.
struct IDirect3DDevice9;
struct IDirect3DCubeTexture9;
struct IDirect3DQuery9;
struct IDirect3DStateBlock9;
struct IDirect3DVolumeTexture9;

// Since methods are left out, the table of virtual functions differs from the platform's. Objects
// of this type suit only code that is built against this header.
struct IDirect3D9 : IUnknown {
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
  virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
  // `index` runs from 0 to one less than `GetAdapterModeCount` gives for the same adapter and
  // format.
  virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) = 0;
  // Throughout this header, a method with a body may be left out by an implementer and then
  // refuses, while a pure one must be written before the class can be created.
  virtual HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) {
    return E_NOTIMPL;
  }
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
  // `parameters` is not const because the call may write back what it chose, such as the size of
  // the back buffer. The caller owns the reference in `result`.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD flags,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** result) = 0;
};

struct IDirect3DResource9 : IUnknown {
  // The default leaves the output pointer unwritten, so callers must look at the return value
  // before they use it. The same goes for the other defaults with an output.
  virtual HRESULT GetDevice(IDirect3DDevice9**) { return E_NOTIMPL; }
};

struct IDirect3DSurface9 : IDirect3DResource9 {
  virtual HRESULT GetDesc(D3DSURFACE_DESC* description) = 0;
  // Gives a pointer and the pitch, the bytes from one row to the next, which may exceed the
  // width's worth. A null `rect` means the whole surface. The pointer is good only until
  // `UnlockRect`.
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
  // Each context obtained must be given back through `ReleaseDC` on the same surface.
  virtual HRESULT GetDC(HDC* context) = 0;
  virtual HRESULT ReleaseDC(HDC context) = 0;
};

// Adds nothing, but lets `SetTexture` take any kind of texture that derives from it.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
  // Adds a reference to the surface, which the caller must release.
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** result) = 0;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9 {
  // Offset and size are in bytes, and 0 for both locks the whole buffer. Each successful lock
  // needs its own `Unlock`.
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
};

// Has the same methods as a vertex buffer but no common base that declares them, so code for both
// has to be a template or be written twice.
struct IDirect3DIndexBuffer9 : IDirect3DResource9 {
  virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
};

// An opaque handle: the device makes it and takes it back, and callers can only count references.
struct IDirect3DVertexDeclaration9 : IUnknown {};

struct IDirect3DVertexShader9 : IUnknown {
  // With null `data` only the size in bytes is given, so a caller asks twice: once for the size,
  // then for the code.
  virtual HRESULT GetFunction(void* data, UINT* size) = 0;
};

// Shaped like the vertex shader's interface, yet a type of its own, so the compiler rejects a
// shader set at the wrong stage.
struct IDirect3DPixelShader9 : IUnknown {
  virtual HRESULT GetFunction(void* data, UINT* size) = 0;
};

struct IDirect3DSwapChain9 : IUnknown {
  // Unlike the device's `Present`, this one takes flags.
  virtual HRESULT Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirtyRegion,
                          DWORD flags) = 0;
  virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** result) = 0;
};

// The order of declaration fixes each method's slot in the table of virtual functions, and callers
// built against the platform's header call by slot. Adding, removing or moving a method shifts all
// that follow, so even those that only refuse must stay in place.
struct IDirect3DDevice9 : IUnknown {
  // Tells whether drawing can go on, must wait, or needs a `Reset` first, by means of the device
  // errors above.
  virtual HRESULT TestCooperativeLevel() = 0;
  // The count of bytes has 32 bits, so it cannot express 4 GiB or more.
  virtual UINT GetAvailableTextureMem() = 0;
  virtual HRESULT EvictManagedResources() { return E_NOTIMPL; }
  virtual HRESULT GetDirect3D(IDirect3D9**) { return E_NOTIMPL; }
  virtual HRESULT GetDeviceCaps(D3DCAPS9*) { return E_NOTIMPL; }
  virtual HRESULT GetDisplayMode(UINT, D3DDISPLAYMODE*) { return E_NOTIMPL; }
  virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) { return E_NOTIMPL; }
  virtual HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, IDirect3DSurface9* image) = 0;
  virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
  // Returns whether the cursor was shown before, not whether the call succeeded.
  virtual BOOL ShowCursor(BOOL show) = 0;
  virtual HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** result) = 0;
  virtual HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** result) = 0;
  virtual UINT GetNumberOfSwapChains() = 0;
  // Resources in the default pool, extra swap chains among them, must be released beforehand, or
  // the call fails.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
  virtual HRESULT Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirtyRegion) = 0;
  // Adds a reference; one still held on a back buffer makes a later `Reset` fail.
  virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** result) = 0;
  virtual HRESULT GetRasterStatus(UINT, D3DRASTER_STATUS*) { return E_NOTIMPL; }
  virtual HRESULT SetDialogBoxMode(BOOL) { return E_NOTIMPL; }
  // With no return value a refusal cannot be reported, so the defaults do nothing, and a ramp that
  // is asked for keeps what the caller had in it.
  virtual void SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) {}
  virtual void GetGammaRamp(UINT, D3DGAMMARAMP*) {}
  // With `levels` at 0 the full chain is made, down to 1 by 1: a texture of 256 by 64 gets 9
  // levels.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** result, HANDLE* shared) = 0;
  virtual HRESULT CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9**,
                                      HANDLE*) {
    return E_NOTIMPL;
  }
  virtual HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) {
    return E_NOTIMPL;
  }
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** result,
                                     HANDLE* shared) = 0;
  // `length` is in bytes, so six indices take 12 in `D3DFMT_INDEX16` and 24 in `D3DFMT_INDEX32`.
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** result, HANDLE* shared) = 0;
  virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                     DWORD quality, BOOL lockable, IDirect3DSurface9** result, HANDLE* shared) = 0;
  // `discard` sits where `CreateRenderTarget` has `lockable`; both are `BOOL`, so the compiler
  // will not notice a mix-up.
  virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                            DWORD quality, BOOL discard, IDirect3DSurface9** result,
                                            HANDLE* shared) = 0;
  virtual HRESULT UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*) { return E_NOTIMPL; }
  virtual HRESULT UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) { return E_NOTIMPL; }
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) { return E_NOTIMPL; }
  virtual HRESULT GetFrontBufferData(UINT, IDirect3DSurface9*) { return E_NOTIMPL; }
  virtual HRESULT StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*, D3DTEXTUREFILTERTYPE) {
    return E_NOTIMPL;
  }
  virtual HRESULT ColorFill(IDirect3DSurface9*, const RECT*, D3DCOLOR) { return E_NOTIMPL; }
  virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** result, HANDLE* shared) = 0;
  // Setting target 0 also resets the viewport to the whole of the new surface, so a viewport must
  // be set afterwards.
  virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
  virtual HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) { return E_NOTIMPL; }
  // Null takes the depth buffer away, and depth and stencil tests with it.
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** result) = 0;
  // Drawing belongs between this and `EndScene`, and scenes do not nest.
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // With a count of 0 and null `rects` the whole viewport is cleared. `flags` choose among colour,
  // depth and stencil; the values for the others are ignored.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
  // The fixed function in the vertex stage takes every transform as the identity, and has no
  // lights and a material of zeros. Overriding these setters has no effect on a draw unless that
  // stage learns to read them.
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) { return E_NOTIMPL; }
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) { return E_NOTIMPL; }
  virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) { return E_NOTIMPL; }
  virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9*) { return E_NOTIMPL; }
  virtual HRESULT SetMaterial(const D3DMATERIAL9*) { return E_NOTIMPL; }
  virtual HRESULT GetMaterial(D3DMATERIAL9*) { return E_NOTIMPL; }
  virtual HRESULT SetLight(DWORD, const D3DLIGHT9*) { return E_NOTIMPL; }
  virtual HRESULT GetLight(DWORD, D3DLIGHT9*) { return E_NOTIMPL; }
  virtual HRESULT LightEnable(DWORD, BOOL) { return E_NOTIMPL; }
  virtual HRESULT GetLightEnable(DWORD, BOOL*) { return E_NOTIMPL; }
  virtual HRESULT SetClipPlane(DWORD, const float*) { return E_NOTIMPL; }
  virtual HRESULT GetClipPlane(DWORD, float*) { return E_NOTIMPL; }
  // States that are floats arrive as their bits: 1.0 is passed as 0x3F800000, and `AsFloat` turns
  // it back.
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) { return E_NOTIMPL; }
  virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**) { return E_NOTIMPL; }
  virtual HRESULT BeginStateBlock() { return E_NOTIMPL; }
  virtual HRESULT EndStateBlock(IDirect3DStateBlock9**) { return E_NOTIMPL; }
  virtual HRESULT SetClipStatus(const D3DCLIPSTATUS9*) { return E_NOTIMPL; }
  virtual HRESULT GetClipStatus(D3DCLIPSTATUS9*) { return E_NOTIMPL; }
  virtual HRESULT GetTexture(DWORD, IDirect3DBaseTexture9**) { return E_NOTIMPL; }
  // Null unbinds the texture, after which a sampler reads opaque black.
  virtual HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) { return E_NOTIMPL; }
  virtual HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) { return E_NOTIMPL; }
  virtual HRESULT GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*) { return E_NOTIMPL; }
  virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT ValidateDevice(DWORD*) { return E_NOTIMPL; }
  virtual HRESULT SetPaletteEntries(UINT, const PALETTEENTRY*) { return E_NOTIMPL; }
  virtual HRESULT GetPaletteEntries(UINT, PALETTEENTRY*) { return E_NOTIMPL; }
  virtual HRESULT SetCurrentTexturePalette(UINT) { return E_NOTIMPL; }
  virtual HRESULT GetCurrentTexturePalette(UINT*) { return E_NOTIMPL; }
  // The rectangle counts only while `D3DRS_SCISSORTESTENABLE` is on, as in `State::DrawableArea`.
  virtual HRESULT SetScissorRect(const RECT* rect) = 0;
  virtual HRESULT GetScissorRect(RECT*) { return E_NOTIMPL; }
  virtual HRESULT SetSoftwareVertexProcessing(BOOL) { return E_NOTIMPL; }
  // There is no error to return here, so the default reports the feature as off, as does
  // `GetNPatchMode` with 0.
  virtual BOOL GetSoftwareVertexProcessing() { return FALSE; }
  virtual HRESULT SetNPatchMode(float) { return E_NOTIMPL; }
  virtual float GetNPatchMode() { return 0; }
  // Counts primitives, not vertices: a strip of 5 triangles reads 7 vertices, and a list of 5
  // reads 15.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  // `baseVertex` is signed and added to each index, so index 3 with a base of 100 reads vertex
  // 103. `minIndex` and `vertexCount` describe the range of the indices before that addition.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                       UINT startIndex, UINT primitiveCount) = 0;
  // The vertices are in the caller's memory, which need only last for the call. Stream 0 is left
  // unset afterwards.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) = 0;
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                         UINT) {
    return E_NOTIMPL;
  }
  virtual HRESULT ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) {
    return E_NOTIMPL;
  }
  // The array has no count and ends with the `D3DDECL_END` marker, which must be dropped before
  // the elements go into a `State`.
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** result) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
  virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9**) { return E_NOTIMPL; }
  // This and `SetVertexDeclaration` set the same thing, so the later call wins.
  virtual HRESULT SetFVF(DWORD fvf) = 0;
  virtual HRESULT GetFVF(DWORD*) { return E_NOTIMPL; }
  // No length is passed; the code runs up to its end token, so a reader must walk the tokens to
  // find its size.
  virtual HRESULT CreateVertexShader(const DWORD* tokens, IDirect3DVertexShader9** result) = 0;
  // Null goes back to the fixed function.
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
  virtual HRESULT GetVertexShader(IDirect3DVertexShader9**) { return E_NOTIMPL; }
  // Counts registers of four floats: a start of 4 and a count of 2 read 8 floats into registers 4
  // and 5. The integer version counts likewise.
  virtual HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) = 0;
  virtual HRESULT GetVertexShaderConstantF(UINT, float*, UINT) { return E_NOTIMPL; }
  virtual HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) = 0;
  virtual HRESULT GetVertexShaderConstantI(UINT, int*, UINT) { return E_NOTIMPL; }
  // Here a register is a single `BOOL`, so a count of 3 reads 3 values, not 12.
  virtual HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) = 0;
  virtual HRESULT GetVertexShaderConstantB(UINT, BOOL*, UINT) { return E_NOTIMPL; }
  // `offset` and `stride` are in bytes; `offset` is where vertex 0 begins.
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) { return E_NOTIMPL; }
  virtual HRESULT SetStreamSourceFreq(UINT, UINT) { return E_NOTIMPL; }
  virtual HRESULT GetStreamSourceFreq(UINT, UINT*) { return E_NOTIMPL; }
  // The buffer's format, not the draw call, tells whether an index has 2 bytes or 4.
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer9**) { return E_NOTIMPL; }
  virtual HRESULT CreatePixelShader(const DWORD* tokens, IDirect3DPixelShader9** result) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
  virtual HRESULT GetPixelShader(IDirect3DPixelShader9**) { return E_NOTIMPL; }
  virtual HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) = 0;
  virtual HRESULT GetPixelShaderConstantF(UINT, float*, UINT) { return E_NOTIMPL; }
  virtual HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) = 0;
  virtual HRESULT GetPixelShaderConstantI(UINT, int*, UINT) { return E_NOTIMPL; }
  virtual HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) = 0;
  virtual HRESULT GetPixelShaderConstantB(UINT, BOOL*, UINT) { return E_NOTIMPL; }
  virtual HRESULT DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) { return E_NOTIMPL; }
  virtual HRESULT DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) { return E_NOTIMPL; }
  virtual HRESULT DeletePatch(UINT) { return E_NOTIMPL; }
  // Callers may pass a null result just to ask whether a type of query is supported; the default's
  // failure answers no.
  virtual HRESULT CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**) { return E_NOTIMPL; }
};

#pragma GCC visibility push(default)
extern "C" IDirect3D9* Direct3DCreate9(UINT sdkVersion);
#pragma GCC visibility pop
