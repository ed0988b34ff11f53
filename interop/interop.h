// All of Sarnel Interop. No platform header comes with it.
//
// What holds for every class:
//
// - A wrapper owns one reference to one platform object. `Dispose()` releases it, and so does destroying the wrapper;
//   nothing else does. Wrappers are independent of one another, and may be disposed in any order.
// - `Handle()` and `NativeHandle()` lend the platform object, and are null once it is released.
// - An operation returns the platform's status unchanged. One that hands out a wrapper empties its out-parameter, and
//   fills it only if the status is exactly 0.
// - A wrapper that holds nothing never reaches the platform: its operations give `D3DError_InvalidCall`, or 0 for a
//   count. As an argument it is the same as a null pointer, and where one is required the answer is again
//   `D3DError_InvalidCall`.
// - Nothing is thrown unless the operation says so or memory runs out. No lock is taken, and no thread started.

#pragma once

#include "interop/core.h"
#include "interop/dinput/device.h"
#include "interop/dinput/direct_input.h"
#include "interop/dinput/keyboard.h"
#include "interop/direct3d/adapter.h"
#include "interop/direct3d/buffers.h"
#include "interop/direct3d/constant_table.h"
#include "interop/direct3d/d3dx.h"
#include "interop/direct3d/d3dx_buffer.h"
#include "interop/direct3d/device.h"
#include "interop/direct3d/image.h"
#include "interop/direct3d/library.h"
#include "interop/direct3d/present_parameters.h"
#include "interop/direct3d/resource_types.h"
#include "interop/direct3d/shader_include.h"
#include "interop/direct3d/shaders.h"
#include "interop/direct3d/states.h"
#include "interop/direct3d/surface.h"
#include "interop/direct3d/swap_chain.h"
#include "interop/direct3d/texture.h"
#include "interop/direct3d/update_handler.h"
#include "interop/direct3d/vertex_layout.h"
#include "interop/errors.h"
#include "interop/flags.h"
#include "interop/geometry.h"
#include "interop/hresult.h"
#include "interop/platform/codes.h"
#include "interop/platform/win_api.h"
