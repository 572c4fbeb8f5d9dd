// Numbers in the texts of tag values, as the text forms and the settings
// files write them.
#pragma once

#include "include/sdktype.h"

// A decimal number: leading blanks and a sign allowed, reading stops at the
// first non-digit (where `p` is left). A number beyond 32 bits stays at the
// nearest 32-bit value.
long SDKReadDecimal(const char*& p);

// A rational "n" or "n/d", normalised (a missing or zero denominator is 1).
SDKRatC SDKReadRational(const char*& p);
