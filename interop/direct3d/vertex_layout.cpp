/*
 * Ties a vertex declaration's reference to its wrapper; d3d9.h supplies the complete interface
 * that releasing it needs.
 */
#include "interop/direct3d/vertex_layout.h"

#include <d3d9.h>

namespace Sarnel::Interop::Direct3D {

Direct3DVertexDeclaration9::Direct3DVertexDeclaration9(IDirect3DVertexDeclaration9* declaration) noexcept
    : _handle(declaration) {}
Direct3DVertexDeclaration9::~Direct3DVertexDeclaration9() = default;
void Direct3DVertexDeclaration9::Dispose() noexcept { _handle.Release(); }

}  // namespace Sarnel::Interop::Direct3D
