// Bar-code and patch-code detection on the stand-in's own test codes: the
// dark bars of the image's middle row.
#include <new>

#include "com/filter_object.h"

namespace zefwin {

namespace {

struct Bar {
  long left;
  long width;
};

// Collects runs of dark pixels from left to right: dark columns 3, 4 and 7 give {3, 2} and {7, 1}.
std::vector<Bar> MiddleRowBars(const Raster& r) {
  std::vector<Bar> bars;
  const long y = r.height / 2;
  for (long x = 0; x < r.width; ++x) {
    if (!r.IsDark(x, y)) continue;
    // The last bar grows only if it ends right before x; a light pixel between them starts a new
    // bar.
    if (!bars.empty() && bars.back().left + bars.back().width == x)
      ++bars.back().width;
    else
      bars.push_back({x, 1});
  }
  return bars;
}

// Eight bars to a character, a wide bar (two units or more) a 1 bit, most
// significant first; every character printable.
bool DecodeBars(const std::vector<Bar>& bars, std::string& text) {
  // Also rejects an empty list, which the access to bars[0] below relies on.
  if (bars.size() < 8 || bars.size() % 8 != 0) return false;
  // The narrowest bar serves as the unit. Printable characters have a top bit of 0, so a valid
  // code contains a narrow bar.
  long unit = bars[0].width;
  for (const Bar& b : bars) unit = std::min(unit, b.width);
  text.clear();
  for (size_t i = 0; i < bars.size(); i += 8) {
    unsigned c = 0;
    // With unit 3, the widths 3 6 3 3 3 3 3 6 give 01000001, the letter A.
    for (size_t k = 0; k < 8; ++k) c = c << 1 | (bars[i + k].width >= 2 * unit ? 1u : 0u);
    if (c < 0x20 || c > 0x7E) return false;
    text += char(c);
  }
  return true;
}

class BarcodeDetection final : public FilterObject<IBarcodeDetection2> {
 public:
  explicit BarcodeDetection(bool second)
      : FilterObject(second ? FILTER_NAME_BARCODE2 : FILTER_NAME_BARCODE,
                     second ? CLSID_BarcodeDetection2 : CLSID_BarcodeDetection,
                     {second ? IID_IBarcodeDetection2 : IID_IBarcodeDetection}) {}

  HRESULT WINAPI SetTypeMask(LONG mask) override {
    Settings().SetNumber("types", mask);
    return S_OK;
  }
  HRESULT WINAPI GetTypeMask(LONG* mask) override { return OutNumber(mask, Settings().Number("types", 0)); }

  HRESULT Apply(Raster& r, std::vector<Detection>& found) override {
    const std::vector<Bar> bars = MiddleRowBars(r);
    Detection code;
    // A row that does not decode is no error: the image simply adds no detection.
    if (!DecodeBars(bars, code.text)) return S_OK;
    const auto mask = static_cast<uint32_t>(Settings().Number("types", 0));
    code.barcode = true;
    // Reports the lowest bit set in the mask, so 0x0C gives 4; a mask of 0 gives the default type.
    code.typeBits = mask ? long(mask & (~mask + 1)) : kDefaultType;
    code.box[0] = bars.front().left;
    code.box[1] = code.box[3] = r.height / 2;
    // The right edge is inclusive: a last bar at 10 of width 3 ends at 12.
    code.box[2] = bars.back().left + bars.back().width - 1;
    found.push_back(code);
    return S_OK;
  }

 private:
  static constexpr long kDefaultType = 0x20;
};

class PatchcodeDetection final : public FilterObject<IPatchcodeDetection> {
 public:
  PatchcodeDetection() : FilterObject(FILTER_NAME_PATCHCODE, CLSID_PatchcodeDetection, {IID_IPatchcodeDetection}) {
    Settings().SetNumber("patches", kAllPatches);
  }

  HRESULT Apply(Raster& r, std::vector<Detection>& found) override {
    // Indexed by the number of bars; the range check below keeps the null entries for 0 and 1 from
    // being used.
    static const char* const kPatchOfBars[] = {nullptr, nullptr, "2", "3", "T"};
    const size_t count = MiddleRowBars(r).size();
    if (count < 2 || count > 4) return S_OK;
    Detection code;
    code.text = kPatchOfBars[count];
    found.push_back(code);
    return S_OK;
  }

 private:
  static constexpr long kAllPatches = 234;
};

}  // namespace

IUnknown* NewBarcodeDetection(bool secondVersion) { return new (std::nothrow) BarcodeDetection(secondVersion); }
IUnknown* NewPatchcodeDetection() { return new (std::nothrow) PatchcodeDetection(); }

}  // namespace zefwin
