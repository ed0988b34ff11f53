/*
 * Gives GoogleTest short checks for HResult, and a hexadecimal form to print in failures.
 */
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/names.h"

// Equality is stricter than asking for success: a status such as the one for false does not pass.
#define EXPECT_OK(status) EXPECT_EQ(status, ::Sarnel::Interop::HResult())
#define ASSERT_OK(status) ASSERT_EQ(status, ::Sarnel::Interop::HResult())
#define EXPECT_INVALID(status) EXPECT_EQ(status, ::Sarnel::Interop::HResult::D3DError_InvalidCall)

namespace Sarnel::Interop {

// GoogleTest finds this through the namespace of HResult, so it has to stay here.
inline void PrintTo(HResult status, std::ostream* stream) { *stream << "0x" << std::hex << status.Value() << std::dec; }

}  // namespace Sarnel::Interop
