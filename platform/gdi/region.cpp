/*
 * Does set arithmetic on areas held as lists of rectangles. Combine collects the edges of both
 * lists, tests each resulting cell with Inside and Keep, and joins the cells kept into few
 * rectangles. Rectangles are half-open: left and top belong to them, right and bottom do not, so
 * neighbours can share an edge without overlapping.
 */
#include "gdi/region.h"

#include <algorithm>

#include "gdi/gdi.h"

namespace zefwin {
namespace {

bool Inside(const RectList& rects, LONG x, LONG y) {
  return std::any_of(rects.begin(), rects.end(),
                     [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

bool Keep(bool inA, bool inB, int mode) {
  switch (mode) {
    case RGN_AND:
      return inA && inB;
    case RGN_OR:
      return inA || inB;
    case RGN_XOR:
      return inA != inB;
    default:  // RGN_DIFF
      return inA && !inB;
  }
}

// Sorted and without duplicates, so that each neighbouring pair bounds a strip of nonzero size.
std::vector<LONG> Edges(const RectList& a, const RectList& b, bool horizontal) {
  std::vector<LONG> edges;
  for (const RectList* list : {&a, &b}) {
    for (const RECT& r : *list) {
      edges.push_back(horizontal ? r.left : r.top);
      edges.push_back(horizontal ? r.right : r.bottom);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

}  // namespace

bool RectEmpty(const RECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return RectEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

// Cuts the plane along every edge of both lists and keeps the cells the
// operation selects, joining cells of one band into runs and equal runs of
// neighbouring bands into one rectangle.
RectList Combine(const RectList& a, const RectList& b, int mode) {
  const std::vector<LONG> xs = Edges(a, b, true);
  const std::vector<LONG> ys = Edges(a, b, false);
  RectList result;
  RectList previousBand;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    RectList band;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // Testing the top left corner is enough: no edge runs through the interior of a cell, so all
      // of it is either in or out.
      if (!Keep(Inside(a, xs[i], ys[j]), Inside(b, xs[i], ys[j]), mode)) continue;
      if (!band.empty() && band.back().right == xs[i]) {
        band.back().right = xs[i + 1];
      } else {
        band.push_back({xs[i], ys[j], xs[i + 1], ys[j + 1]});
      }
    }
    const bool sameRuns = band.size() == previousBand.size() &&
                          std::equal(band.begin(), band.end(), previousBand.begin(), [](const RECT& n, const RECT& p) {
                            return n.left == p.left && n.right == p.right && n.top == p.bottom;
                          });
    if (sameRuns && !band.empty()) {
      // The last rectangles of the result are the previous band's, so they are stretched down
      // instead of adding new ones. Joining {0, 0, 10, 10} and {0, 10, 10, 20} with RGN_OR gives
      // two bands with the run 0 to 10, which become {0, 0, 10, 20}.
      for (size_t k = 0; k < band.size(); ++k) result[result.size() - band.size() + k].bottom = band[k].bottom;
      // The next band is compared with this bottom; left at the old value, a third equal band
      // would not join.
      for (RECT& r : previousBand) r.bottom = ys[j + 1];
    } else {
      result.insert(result.end(), band.begin(), band.end());
      previousBand = band;
    }
  }
  return result;
}

bool Contains(const RectList& rects, int x, int y) { return Inside(rects, x, y); }

RECT Box(const RectList& rects) {
  if (rects.empty()) return {0, 0, 0, 0};
  RECT box = rects.front();
  for (const RECT& r : rects) {
    box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
           std::max(box.bottom, r.bottom)};
  }
  return box;
}

int Complexity(const RectList& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace zefwin
