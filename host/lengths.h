// Lengths a user types for the settings that hold one: the scan area's
// pixel settings and the custom page size in inches. A length names its
// unit after its number: "8.5in" (or 8.5"), "21cm", "612pt", or pixels
// ("2550pi" or "2550px"). The number is whole, a decimal of at most six
// places, or a fraction such as "17/2".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/tagclient.h"

namespace zefhost {

enum class LengthUnit { Inches, Centimetres, Points, Pixels };

struct Length {
  int64_t numerator;
  int64_t denominator;
  LengthUnit unit;
};

// The length of a text that names a unit; none for a text without one.
// HostError for a number the host cannot read or a unit it does not know.
std::optional<Length> ParseLength(std::string_view text);

// The value a length setting takes for a length with a unit: pixels at the
// setting's resolution (rounded to the nearest) or inches; none for a
// setting that holds no length, or a text without a unit. The resolution is
// read from the driver when the conversion needs it.
std::optional<TagValue> LengthValue(TagClient& tags, uint16_t tag, std::string_view text);

}  // namespace zefhost
