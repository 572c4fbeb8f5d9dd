// Deskew: levels the top edge of the page's dark content.
#include <cmath>
#include <new>

#include "com/filter_object.h"

namespace zefwin {

namespace {

constexpr long kWhite = 0xFFFFFF;
constexpr long kBothWays = 2;
constexpr long kOnlySagging = 1;
constexpr long kOnlyRising = 3;
// Slants below this are left alone: less than a pixel across 1000.
constexpr double kLevel = 1e-3;

// The slope of a least squares line through each column's first dark pixel,
// over the middle four fifths of the columns that have one; none when fewer
// than two have.
bool MeasureSlope(const Raster& r, double& slope) {
  std::vector<std::pair<double, double>> points;
  for (long x = 0; x < r.width; ++x)
    for (long y = 0; y < r.height; ++y)
      if (r.IsDark(x, y)) {
        points.emplace_back(double(x), double(y));
        break;
      }
  const size_t cut = points.size() / 10;
  if (points.size() < 2 * cut + 2) return false;
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = cut; i < points.size() - cut; ++i) {
    const auto [x, y] = points[i];
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double d = n * sxx - sx * sx;
  if (d == 0) return false;
  slope = (n * sxy - sx * sy) / d;
  return true;
}

// Turns the raster about its centre so that a line of the slope becomes
// level; what comes from outside is the fill colour (COLORREF: red low).
void Level(Raster& r, double slope, long fill) {
  const double angle = std::atan(slope);
  const double c = std::cos(angle), s = std::sin(angle);
  const double cx = (r.width - 1) / 2.0, cy = (r.height - 1) / 2.0;
  const uint8_t rgb[3] = {uint8_t(fill & 0xFF), uint8_t(fill >> 8 & 0xFF), uint8_t(fill >> 16 & 0xFF)};
  const uint8_t grey = uint8_t((rgb[0] + rgb[1] + rgb[2]) / 3);
  Raster out = r;
  for (long y = 0; y < r.height; ++y)
    for (long x = 0; x < r.width; ++x) {
      const double t = x - cx, d = y - cy;
      const long xs = std::lround(cx + t * c - d * s);
      const long ys = std::lround(cy + t * s + d * c);
      const bool inside = xs >= 0 && xs < r.width && ys >= 0 && ys < r.height;
      for (long k = 0; k < r.samples; ++k)
        out.At(x, y, k) = inside ? r.At(xs, ys, k) : r.samples == 1 ? grey : rgb[k];
    }
  r = std::move(out);
}

class Deskew final : public FilterObject<IDeskewFilter> {
 public:
  Deskew() : FilterObject(FILTER_NAME_DESKEW, CLSID_DeskewFilter, {IID_IDeskewFilter}) {}

  HRESULT WINAPI SetMode(LONG mode) override { return Set("mode", mode); }
  HRESULT WINAPI SetFillColor(LONG rgb) override { return Set("fill", rgb & kWhite); }
  HRESULT WINAPI GetFillColor(LONG* rgb) override { return OutNumber(rgb, Settings().Number("fill", kWhite)); }
  HRESULT WINAPI SetDirection(LONG code) override {
    return code >= kOnlySagging && code <= kOnlyRising ? Set("direction", code) : E_INVALIDARG;
  }
  HRESULT WINAPI GetDirection(LONG* code) override {
    return OutNumber(code, Settings().Number("direction", kBothWays));
  }

  HRESULT Apply(Raster& r, std::vector<Detection>&) override {
    double slope = 0;
    if (!MeasureSlope(r, slope) || std::fabs(slope) < kLevel) return S_OK;
    const long direction = Settings().Number("direction", kBothWays);
    if ((direction == kOnlySagging && slope < 0) || (direction == kOnlyRising && slope > 0)) return S_OK;
    Level(r, slope, Settings().Number("fill", kWhite));
    return S_OK;
  }

 private:
  HRESULT Set(const char* key, long value) {
    Settings().SetNumber(key, value);
    return S_OK;
  }
};

}  // namespace

IUnknown* NewDeskewFilter() { return new (std::nothrow) Deskew(); }

}  // namespace zefwin
