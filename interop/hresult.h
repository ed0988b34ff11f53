/*
 * Wraps a 32-bit status code in a small value type that can be tested and compared at compile
 * time. The predicates look only at the number, and the named constants are ready-made values to
 * compare with. Owned::Call builds a status from what the platform returned, or answers
 * D3DError_InvalidCall itself when it holds nothing, so that code alone does not prove that the
 * platform was reached.
 */
#pragma once

#include <cstdint>

namespace Sarnel::Interop {

/// A platform status, exactly as the platform gave it.
///
/// Success is code 0 alone, which is narrower than the platform's own test: for a positive code other than 1, such as
/// `D3DOk_NoAutoGen`, none of the three predicates holds.
class HResult final {
public:
  // A default status holds 0, and so reads as success before anything has run.
  constexpr HResult() = default;
  // Being explicit, it keeps a bare integer from becoming a status: compare with HResult(1), not
  // with 1.
  constexpr explicit HResult(std::int32_t hResult) noexcept : _hResult(hResult) {}

  constexpr bool IsSuccess() const noexcept { return _hResult == 0; }
  constexpr bool IsFalse() const noexcept { return _hResult == 1; }
  // The top bit marks a failure, which makes the signed value negative: 0x8876086C is -2005530516,
  // while 0x0876086F is 141953135 and no failure.
  constexpr bool IsFailed() const noexcept { return _hResult < 0; }
  constexpr std::int32_t Value() const noexcept { return _hResult; }

  // Compares the whole code, so two different failures are unequal.
  constexpr bool Equals(HResult other) const noexcept { return _hResult == other._hResult; }
  friend constexpr bool operator==(HResult left, HResult right) noexcept { return left.Equals(right); }

  // Only declared here, because the class is still incomplete inside its own body; the constexpr
  // definitions follow it.
  static const HResult D3DError_InvalidCall;
  static const HResult D3DError_InvalidDevice;
  static const HResult D3DError_WrongTextureFormat;
  static const HResult D3DError_UnsupportedColorOperation;
  static const HResult D3DError_UnsupportedColorArg;
  static const HResult D3DError_UnsupportedAlphaOperation;
  static const HResult D3DError_UnsupportedAlphaArg;
  static const HResult D3DError_TooManyOperations;
  static const HResult D3DError_ConflictingTextureFilter;
  static const HResult D3DError_UnsupportedFactorValue;
  static const HResult D3DError_ConflictingRenderState;
  static const HResult D3DError_UnsupportedTextureFilter;
  static const HResult D3DError_ConflictingTexturePalette;
  static const HResult D3DError_DriverInternalError;
  static const HResult D3DError_NotFound;
  static const HResult D3DError_MoreData;
  static const HResult D3DError_DeviceLost;
  static const HResult D3DError_DeviceNotReset;
  static const HResult D3DError_NotAvailable;
  static const HResult D3DError_OutOfVideoMemory;
  static const HResult D3DError_DriverInvalidCall;
  static const HResult D3DError_WasStillDrawing;
  static const HResult D3DOk_NoAutoGen;

private:
  std::int32_t _hResult = 0;
};

// The cast is needed because a literal above 0x7FFFFFFF is unsigned, and braces reject the
// narrowing to a signed 32-bit value.
inline constexpr HResult HResult::D3DError_InvalidCall{std::int32_t(0x8876086C)};
inline constexpr HResult HResult::D3DError_InvalidDevice{std::int32_t(0x8876086B)};
inline constexpr HResult HResult::D3DError_WrongTextureFormat{std::int32_t(0x88760818)};
inline constexpr HResult HResult::D3DError_UnsupportedColorOperation{std::int32_t(0x88760819)};
inline constexpr HResult HResult::D3DError_UnsupportedColorArg{std::int32_t(0x8876081A)};
inline constexpr HResult HResult::D3DError_UnsupportedAlphaOperation{std::int32_t(0x8876081B)};
inline constexpr HResult HResult::D3DError_UnsupportedAlphaArg{std::int32_t(0x8876081C)};
inline constexpr HResult HResult::D3DError_TooManyOperations{std::int32_t(0x8876081D)};
inline constexpr HResult HResult::D3DError_ConflictingTextureFilter{std::int32_t(0x8876081E)};
inline constexpr HResult HResult::D3DError_UnsupportedFactorValue{std::int32_t(0x8876081F)};
inline constexpr HResult HResult::D3DError_ConflictingRenderState{std::int32_t(0x88760821)};
inline constexpr HResult HResult::D3DError_UnsupportedTextureFilter{std::int32_t(0x88760822)};
inline constexpr HResult HResult::D3DError_ConflictingTexturePalette{std::int32_t(0x88760826)};
inline constexpr HResult HResult::D3DError_DriverInternalError{std::int32_t(0x88760827)};
inline constexpr HResult HResult::D3DError_NotFound{std::int32_t(0x88760866)};
inline constexpr HResult HResult::D3DError_MoreData{std::int32_t(0x88760867)};
inline constexpr HResult HResult::D3DError_DeviceLost{std::int32_t(0x88760868)};
inline constexpr HResult HResult::D3DError_DeviceNotReset{std::int32_t(0x88760869)};
inline constexpr HResult HResult::D3DError_NotAvailable{std::int32_t(0x8876086A)};
inline constexpr HResult HResult::D3DError_OutOfVideoMemory{std::int32_t(0x8876017C)};
inline constexpr HResult HResult::D3DError_DriverInvalidCall{std::int32_t(0x8876086D)};
inline constexpr HResult HResult::D3DError_WasStillDrawing{std::int32_t(0x8876021C)};
// Fits a signed 32-bit value as it stands, so it needs no cast.
inline constexpr HResult HResult::D3DOk_NoAutoGen{0x0876086F};

}  // namespace Sarnel::Interop
