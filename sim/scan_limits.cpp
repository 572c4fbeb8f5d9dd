/*
 * Holds a scan request against a model and reports the first thing that does not fit. The checks
 * run from source to image to resolution, and the window comes last because its bounds depend on a
 * source and a resolution already accepted. The settings change only when all the checks pass, so
 * a refused scan keeps the window it asked for.
 */
#include "sim/scan_limits.h"

#include <algorithm>

namespace krvsim {
namespace {

// Indexed by GammaChannel, so the order has to follow that enum.
constexpr const char* kChannelWords[kGammaChannels] = {"MONO", "RED ", "GRN ", "BLU "};

// Lengths come in hundredths of an inch: 850 at 600 dpi gives 5100 pixels. The product is formed
// in 64 bits so that it cannot wrap, and a fraction of a pixel is dropped.
uint32_t Pixels(uint32_t hundredths, uint32_t dpi) {
  return static_cast<uint32_t>(static_cast<uint64_t>(hundredths) * dpi / 100);
}

std::optional<std::string> CheckSource(const ScanSettings& s, const ScannerModel& m) {
  if (s.source == Source::kFlatbed && !m.flatbed) return "no flatbed";
  if (s.Feeder() && !m.feeder) return "no feeder";
  if (s.Duplex() && !m.duplex) return "no duplex";
  if (s.doubleFeedLevel && !m.doubleFeedLevels) return "no double-feed levels";
  if (s.crop && !m.crop) return "no crop";
  if (s.deskew && !m.deskew) return "no deskew";
  return std::nullopt;
}

std::optional<std::string> CheckImage(const ScanSettings& s, const ScannerModel& m) {
  if (!Lists(m.colours, s.colourWord)) return "colour " + s.colourWord + " not offered";
  if (!Lists(m.formats, s.format == Format::kRaw ? "RAW " : "JPG ")) return "format not offered";
  if (s.format == Format::kJpeg && s.colour.bits == 1) return "JPEG cannot carry 1-bit data";
  if (s.format == Format::kJpeg && !m.jpegQuality.Holds(s.jpegQuality)) return "JPEG quality out of range";
  if (s.threshold && !m.threshold.Holds(*s.threshold)) return "threshold out of range";
  if (s.gammaUg18 && !Lists(m.gammaModes, "UG18")) return "gamma mode UG18 not offered";
  for (int c = 0; c < kGammaChannels; ++c) {
    if (s.gamma[c] && !Lists(m.gammaTables, kChannelWords[c])) return "gamma table not offered";
  }
  if (s.colourMatrix && !Lists(m.matrixModes, s.colourMatrixMode)) return "colour matrix not offered";
  return std::nullopt;
}

std::optional<std::string> CheckResolution(const ScanSettings& s, const ScannerModel& m) {
  const uint32_t maxDpi = s.Feeder() ? m.feederMaxDpi : m.flatbedMaxDpi;
  // A model without a sub-scan range of its own uses the main-scan range in both directions.
  const Range sub = m.subResolution.value_or(m.mainResolution);
  if (!m.mainResolution.Holds(s.mainDpi) || !sub.Holds(s.subDpi)) return "resolution out of range";
  if (s.mainDpi > maxDpi || s.subDpi > maxDpi) return "resolution above the source's maximum";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FitScanToModel(ScanSettings& s, const ScannerModel& m) {
  if (auto problem = CheckSource(s, m)) return problem;
  if (auto problem = CheckImage(s, m)) return problem;
  if (auto problem = CheckResolution(s, m)) return problem;
  const Area100& area = s.Feeder() ? m.feederArea : m.flatbedArea;
  const uint32_t width = Pixels(area.width, s.mainDpi);
  const uint32_t length = Pixels(area.length, s.subDpi);
  Window& w = s.window;
  if (w.width == 0 || w.length == 0) return "empty window";
  if (w.x >= width || w.y >= length) return "window outside the scan area";
  // The start lies inside the area, so the subtraction cannot go below zero. With 5100 pixels
  // across, a window at 5000 asking for 400 is cut to 100.
  w.width = std::min(w.width, width - w.x);
  w.length = std::min(w.length, length - w.y);
  return std::nullopt;
}

}  // namespace krvsim
