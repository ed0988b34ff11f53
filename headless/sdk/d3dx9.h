// The D3DX 9 calls for shader compilation and for loading textures and surfaces.

#pragma once

#include <d3d9.h>

inline constexpr auto D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59);

// These two values sit at the top of the UINT range, so test for them before doing arithmetic on a
// size. In D3DX, the first lets a texture's side be rounded to a power of two, and the second
// keeps the side that the file gives.
inline constexpr UINT D3DX_DEFAULT = 0xFFFFFFFF;
inline constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFE;

// The values from 1 to 5 are alternatives, not bits: LINEAR is 3, which is also NONE | POINT. Only
// the flags from 0x10000 up combine with OR, so 0x80003 is LINEAR with DITHER.
inline constexpr DWORD D3DX_FILTER_NONE = 1;
inline constexpr DWORD D3DX_FILTER_POINT = 2;
inline constexpr DWORD D3DX_FILTER_LINEAR = 3;
inline constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
inline constexpr DWORD D3DX_FILTER_BOX = 5;
inline constexpr DWORD D3DX_FILTER_MIRROR_U = 0x10000;
inline constexpr DWORD D3DX_FILTER_MIRROR_V = 0x20000;
inline constexpr DWORD D3DX_FILTER_DITHER = 0x80000;

inline constexpr DWORD D3DXSHADER_PACKMATRIX_ROWMAJOR = 0x8;

enum D3DXIMAGE_FILEFORMAT : DWORD {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
};

enum D3DXINCLUDE_TYPE : DWORD {
  D3DXINC_LOCAL = 0,
  D3DXINC_SYSTEM = 1,
};

struct _D3DXIMAGE_INFO {
  UINT Width, Height, Depth, MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};
using D3DXIMAGE_INFO = _D3DXIMAGE_INFO;

using D3DXHANDLE = const char*;
struct D3DXMACRO;

// The bytes belong to the buffer, so the pointer lasts only as long as a reference to the buffer
// is held.
struct ID3DXBuffer : IUnknown {
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};

struct ID3DXConstantTable : ID3DXBuffer {
  virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) = 0;
  virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
  // The handle comes from GetConstantByName on the same table. The size counts bytes, not
  // registers or elements.
  virtual HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, const void* data, UINT size) = 0;
};

// This has no reference count and no virtual destructor. Whoever makes the object keeps it alive
// for the whole compilation, and does not delete it through this type. Data that Open gives out
// goes back through Close.
struct ID3DXInclude {
  virtual HRESULT Open(D3DXINCLUDE_TYPE type, const char* name, const void* parentData, const void** data,
                       UINT* size) = 0;
  virtual HRESULT Close(const void* data) = 0;
};

#pragma GCC visibility push(default)
extern "C" {
// C linkage and default visibility keep the plain name visible to the linker, even in a build that
// hides its symbols. The code, messages and constants are separate objects, and the caller
// releases each one that it receives.
HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO* macros, ID3DXInclude* include,
                          const char* entryPoint, const char* profile, DWORD flags, ID3DXBuffer** code,
                          ID3DXBuffer** messages, ID3DXConstantTable** constants);

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* file, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture9** result);

// The source is bare memory, so its format and pitch must be given here. A surface carries both
// itself, which is why the next call has no such parameters.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const PALETTEENTRY* destinationPalette,
                                  const RECT* destinationRect, const void* source, D3DFORMAT sourceFormat,
                                  UINT sourcePitch, const PALETTEENTRY* sourcePalette, const RECT* sourceRect,
                                  DWORD filter, D3DCOLOR colorKey);

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const PALETTEENTRY* destinationPalette,
                                   const RECT* destinationRect, IDirect3DSurface9* source,
                                   const PALETTEENTRY* sourcePalette, const RECT* sourceRect, DWORD filter,
                                   D3DCOLOR colorKey);
}
#pragma GCC visibility pop
