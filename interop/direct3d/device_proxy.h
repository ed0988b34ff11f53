/*
 * Lets a `ShaderConstantCallback` receive shader register writes by posing as a Direct3D device.
 * The six setters for vertex and pixel shader constants pass their arguments unchanged to the
 * callback's method of the same name, by way of `Deliver`, which answers `S_OK` whatever happened.
 * The rest of the interface is inert: it returns a failure, a zero or nothing, and changes no
 * state. The one member is a reference to the callback, which therefore has to live for as long as
 * register writes can arrive.
 */
#pragma once

#include <d3d9.h>

#include "interop/direct3d/constant_table.h"

namespace Sarnel::Interop::Direct3D {

/// What a constant table gives D3DX in place of a device, so as to see the register writes. It belongs to that table
/// alone: it counts no references, and adds nothing, not even a destructor, to the interface's method table.
class D3DDeviceProxy final : public IDirect3DDevice9 {
public:
  // Stores the reference and calls nothing on `callback`; its methods run when a register is
  // written. As the interface has no virtual destructor, the proxy must be destroyed as a
  // `D3DDeviceProxy`, not through a pointer to `IDirect3DDevice9`.
  explicit D3DDeviceProxy(ShaderConstantCallback& callback) noexcept : _callback(callback) {}

  // A register holds four floats: a write with `StartRegister` 8 and a count of 4 brings 16
  // floats, for registers 8 to 11.
  HRESULT WINAPI SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                          UINT Vector4fCount) noexcept override {
    // The lambda captures by reference, which is sound because `Deliver` runs it before returning.
    // `pConstantData` belongs to the caller of this method, so a callback that needs the values
    // later has to copy them.
    return Deliver([&] { _callback.SetVertexShaderConstantF(StartRegister, pConstantData, Vector4fCount); });
  }
  // Four integers to a register, so a count of 2 brings 8 values. Integer registers are numbered
  // apart from the float ones: register 0 here is not register 0 above.
  HRESULT WINAPI SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData,
                                          UINT Vector4iCount) noexcept override {
    return Deliver([&] { _callback.SetVertexShaderConstantI(StartRegister, pConstantData, Vector4iCount); });
  }
  // One `BOOL` to a register, unlike the two setters above: a count of 3 brings three values, not
  // twelve.
  HRESULT WINAPI SetVertexShaderConstantB(UINT StartRegister, const BOOL* pConstantData,
                                          UINT BoolCount) noexcept override {
    return Deliver([&] { _callback.SetVertexShaderConstantB(StartRegister, pConstantData, BoolCount); });
  }
  // Pixel shaders have registers of their own, so the same number means another register than for
  // a vertex shader. Separate callback methods keep that difference; one shared method would need
  // the stage as an argument.
  HRESULT WINAPI SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                         UINT Vector4fCount) noexcept override {
    return Deliver([&] { _callback.SetPixelShaderConstantF(StartRegister, pConstantData, Vector4fCount); });
  }
  // Counted like the vertex shader's integers, four to a register.
  HRESULT WINAPI SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData,
                                         UINT Vector4iCount) noexcept override {
    return Deliver([&] { _callback.SetPixelShaderConstantI(StartRegister, pConstantData, Vector4iCount); });
  }
  // Counted like the vertex shader's booleans, one to a register.
  HRESULT WINAPI SetPixelShaderConstantB(UINT StartRegister, const BOOL* pConstantData,
                                         UINT BoolCount) noexcept override {
    return Deliver([&] { _callback.SetPixelShaderConstantB(StartRegister, pConstantData, BoolCount); });
  }

  // D3DX calls none of the rest.
  HRESULT WINAPI QueryInterface(REFIID, void**) noexcept override { return E_NOTIMPL; }
  // The 0 is no real count; nothing may be concluded from it about the proxy's lifetime.
  ULONG WINAPI AddRef() noexcept override { return 0; }
  // Must not delete the object: a matching `AddRef` and `Release` would otherwise destroy it while
  // its owner still uses it.
  ULONG WINAPI Release() noexcept override { return 0; }
  // The interface's methods are pure virtual, so the proxy can be created only if none lacks a
  // body. `E_NOTIMPL` has its top bit set, so `FAILED` is true for it. The method table takes its
  // order from `IDirect3DDevice9`, so the order of the overrides here has no effect.
  HRESULT WINAPI TestCooperativeLevel() noexcept override { return E_NOTIMPL; }
  // The return type has no room for a status, so the error code turns into the unsigned number
  // 2147500033, which measures no memory.
  UINT WINAPI GetAvailableTextureMem() noexcept override { return static_cast<UINT>(E_NOTIMPL); }
  HRESULT WINAPI EvictManagedResources() noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetDirect3D(IDirect3D9**) noexcept override { return E_NOTIMPL; }
  // Leaves the structure as it was, as the other failing getters do, so a caller has to check the
  // status before reading it.
  HRESULT WINAPI GetDeviceCaps(D3DCAPS9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetDisplayMode(UINT, D3DDISPLAYMODE*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetCursorProperties(UINT, UINT, IDirect3DSurface9*) noexcept override { return E_NOTIMPL; }
  void WINAPI SetCursorPosition(int, int, DWORD) noexcept override {}
  // In this method's terms `FALSE` says that the cursor was hidden before, which suits a device
  // without one.
  BOOL WINAPI ShowCursor(BOOL) noexcept override { return FALSE; }
  // The creating methods do not set their output pointer to null either: the status alone tells
  // that there is no object.
  HRESULT WINAPI CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9**) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI GetSwapChain(UINT, IDirect3DSwapChain9**) noexcept override { return E_NOTIMPL; }
  // Agrees with `GetSwapChain`, which fails for any index.
  UINT WINAPI GetNumberOfSwapChains() noexcept override { return 0; }
  HRESULT WINAPI Reset(D3DPRESENT_PARAMETERS*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI Present(const RECT*, const RECT*, HWND, const RGNDATA*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI GetRasterStatus(UINT, D3DRASTER_STATUS*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetDialogBoxMode(BOOL) noexcept override { return E_NOTIMPL; }
  // The signature offers no status, so the ramp is simply ignored.
  void WINAPI SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*) noexcept override {}
  void WINAPI GetGammaRamp(UINT, D3DGAMMARAMP*) noexcept override {}
  HRESULT WINAPI CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**,
                               HANDLE*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9**,
                                     HANDLE*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**,
                                   HANDLE*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**,
                                   HANDLE*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9**,
                                    HANDLE*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9**,
                                           HANDLE*) noexcept override {
    return E_NOTIMPL;
  }
  // The copying methods fail without touching source or destination.
  HRESULT WINAPI UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetFrontBufferData(UINT, IDirect3DSurface9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI StretchRect(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*,
                             D3DTEXTUREFILTERTYPE) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ColorFill(IDirect3DSurface9*, const RECT*, D3DCOLOR) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**,
                                             HANDLE*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI SetRenderTarget(DWORD, IDirect3DSurface9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetRenderTarget(DWORD, IDirect3DSurface9**) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetDepthStencilSurface(IDirect3DSurface9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetDepthStencilSurface(IDirect3DSurface9**) noexcept override { return E_NOTIMPL; }
  // As no scene can be opened, code that checks its statuses stops before it draws.
  HRESULT WINAPI BeginScene() noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI EndScene() noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetViewport(const D3DVIEWPORT9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetViewport(D3DVIEWPORT9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetMaterial(const D3DMATERIAL9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetMaterial(D3DMATERIAL9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetLight(DWORD, const D3DLIGHT9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetLight(DWORD, D3DLIGHT9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI LightEnable(DWORD, BOOL) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetLightEnable(DWORD, BOOL*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetClipPlane(DWORD, const float*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetClipPlane(DWORD, float*) noexcept override { return E_NOTIMPL; }
  // States are neither forwarded nor recorded: of what is set on this device, the callback learns
  // the shader constants alone.
  HRESULT WINAPI SetRenderState(D3DRENDERSTATETYPE, DWORD) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetRenderState(D3DRENDERSTATETYPE, DWORD*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**) noexcept override { return E_NOTIMPL; }
  // Does not begin a recording: constants written afterwards still go straight to the callback.
  HRESULT WINAPI BeginStateBlock() noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI EndStateBlock(IDirect3DStateBlock9**) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetClipStatus(const D3DCLIPSTATUS9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetClipStatus(D3DCLIPSTATUS9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetTexture(DWORD, IDirect3DBaseTexture9**) noexcept override { return E_NOTIMPL; }
  // Bindings of textures do not reach the callback, so samplers have to be handled apart from the
  // constants.
  HRESULT WINAPI SetTexture(DWORD, IDirect3DBaseTexture9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) noexcept override { return E_NOTIMPL; }
  // The number of passes is left unwritten.
  HRESULT WINAPI ValidateDevice(DWORD*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetPaletteEntries(UINT, const PALETTEENTRY*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetPaletteEntries(UINT, PALETTEENTRY*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetCurrentTexturePalette(UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetCurrentTexturePalette(UINT*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetScissorRect(const RECT*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetScissorRect(RECT*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetSoftwareVertexProcessing(BOOL) noexcept override { return E_NOTIMPL; }
  // Fits the setter above, which fails and so never turns software processing on.
  BOOL WINAPI GetSoftwareVertexProcessing() noexcept override { return FALSE; }
  HRESULT WINAPI SetNPatchMode(float) noexcept override { return E_NOTIMPL; }
  // A number of segments below 1 means that N-patches are off.
  float WINAPI GetNPatchMode() noexcept override { return 0; }
  HRESULT WINAPI DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) noexcept override {
    return E_NOTIMPL;
  }
  // Returns without reading the vertex memory.
  HRESULT WINAPI DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                        UINT) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*,
                                 DWORD) noexcept override {
    return E_NOTIMPL;
  }
  // The elements are not looked at, so a missing end marker has no consequence here.
  HRESULT WINAPI CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI SetVertexDeclaration(IDirect3DVertexDeclaration9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetVertexDeclaration(IDirect3DVertexDeclaration9**) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetFVF(DWORD) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetFVF(DWORD*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI CreateVertexShader(const DWORD*, IDirect3DVertexShader9**) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetVertexShader(IDirect3DVertexShader9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetVertexShader(IDirect3DVertexShader9**) noexcept override { return E_NOTIMPL; }
  // Constants cannot be read back: the setters pass the values on and keep no copy to answer from.
  HRESULT WINAPI GetVertexShaderConstantF(UINT, float*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetVertexShaderConstantI(UINT, int*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetVertexShaderConstantB(UINT, BOOL*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetStreamSourceFreq(UINT, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetStreamSourceFreq(UINT, UINT*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetIndices(IDirect3DIndexBuffer9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetIndices(IDirect3DIndexBuffer9**) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI CreatePixelShader(const DWORD*, IDirect3DPixelShader9**) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI SetPixelShader(IDirect3DPixelShader9*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetPixelShader(IDirect3DPixelShader9**) noexcept override { return E_NOTIMPL; }
  // As with the vertex shader's constants, no copy exists to read from.
  HRESULT WINAPI GetPixelShaderConstantF(UINT, float*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetPixelShaderConstantI(UINT, int*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI GetPixelShaderConstantB(UINT, BOOL*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) noexcept override { return E_NOTIMPL; }
  HRESULT WINAPI DeletePatch(UINT) noexcept override { return E_NOTIMPL; }
  // A null output pointer is the usual way to ask whether a query type is supported; the answer
  // here is that none is.
  HRESULT WINAPI CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**) noexcept override { return E_NOTIMPL; }

private:
  /// An exception must not unwind through the platform, and one failed update is no reason to lose the others.
  template <class Update>
  static HRESULT Deliver(Update&& update) noexcept {
    // The setters are `noexcept`, so an exception that got out of here would end the program
    // through `std::terminate`. The handler names no type and thus stops those not derived from
    // `std::exception` too.
    try {
      // Runs once, on the caller's thread. What the callback had done before it threw stays done,
      // as nothing is rolled back.
      update();
    } catch (...) {
    }
    // Reached after success and after a caught exception alike, so the status does not reveal a
    // failed update. A callback that wants its failures known has to record them itself.
    return S_OK;
  }

  // Not owned. Being a reference it cannot be exchanged later, which also rules out assigning one
  // proxy to another.
  ShaderConstantCallback& _callback;
};

}  // namespace Sarnel::Interop::Direct3D
