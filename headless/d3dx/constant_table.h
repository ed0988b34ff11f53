#pragma once

#include <d3dx9.h>

#include "headless/bytecode/constant_table.h"
#include "headless/win32/com.h"

namespace Sarnel::Headless::D3dx {

/// The constants are those of a valid shader.
Reference<ID3DXConstantTable> MakeConstantTable(Bytecode::Profile profile, std::vector<Bytecode::Constant> constants);

}  // namespace Sarnel::Headless::D3dx
