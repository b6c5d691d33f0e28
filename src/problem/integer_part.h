// The integer part of a token's value, as the data-entry commands take years,
// row numbers and resource numbers. A float can lie far outside 32 bits (a
// token 1E30 converts to 1e30f, 1E99 to infinity), so the conversion clamps
// instead of overflowing: such a value is then simply out of range for its
// command. NaN reads as 0.
#pragma once

#include <cmath>
#include <cstdint>

namespace qor {

// Truncated toward zero, clamped to the 32-bit range.
inline std::int32_t IntegerPart(float value) {
  if (std::isnan(value)) return 0;
  const float t = std::trunc(value);
  if (t >= 2147483648.0f) return INT32_MAX;
  if (t <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(t);
}

// The integer part of value when it is a 32-bit integer; false for NaN and
// for a value whose integer part lies outside the 32-bit range. Years and
// counts are taken this way: clamping one would store a different number
// than the one typed.
inline bool ExactIntegerPart(float value, std::int32_t* result) {
  if (std::isnan(value)) return false;
  const float t = std::trunc(value);
  if (t >= 2147483648.0f || t < -2147483648.0f) return false;
  *result = static_cast<std::int32_t>(t);
  return true;
}

}  // namespace qor
