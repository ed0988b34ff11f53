#pragma once

#include <stdexcept>
#include <string_view>

#include "interop/export.h"

namespace Sarnel::Interop {

/// An argument that the operation cannot work with.
class SARNEL_API ArgumentError : public std::invalid_argument {
public:
  /// `paramName` is a literal, or outlives the error in some other way.
  ArgumentError(const char* message, const char* paramName) : std::invalid_argument(message), _paramName(paramName) {}

  std::string_view ParamName() const noexcept { return _paramName; }

private:
  const char* _paramName;
};

/// A required argument that is missing.
class SARNEL_API ArgumentNullError : public ArgumentError {
public:
  explicit ArgumentNullError(const char* paramName) : ArgumentError("A required argument is missing", paramName) {}
};

}  // namespace Sarnel::Interop
