// Regions as lists of rectangles that do not overlap, and the set
// operations of CombineRgn on them.
#pragma once

#include <vector>

#include "winui/user_types.h"

namespace zefwin {

using RectList = std::vector<RECT>;

bool RectEmpty(const RECT& rect);
RECT Intersect(const RECT& a, const RECT& b);
// RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF of two lists.
RectList Combine(const RectList& a, const RectList& b, int mode);
bool Contains(const RectList& rects, int x, int y);
RECT Box(const RectList& rects);
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int Complexity(const RectList& rects);

}  // namespace zefwin
