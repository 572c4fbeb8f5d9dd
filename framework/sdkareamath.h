// The whole-number steps of the scan-area arithmetic, shared by the area
// operations and the area settings' choices. Results stay within 32 bits;
// a step below 1 counts as 1.
#pragma once

#include <cstdint>

#include "include/sdktype.h"

// r truncated toward zero; and (n + d - 1) / d truncated.
long SDKFloorRat(const SDKRatC& r);
long SDKCeilRat(const SDKRatC& r);
// v cut down, and raised, to a multiple of the step (both truncating).
long SDKAlignDown(int64_t v, long step);
long SDKAlignUp(int64_t v, long step);
