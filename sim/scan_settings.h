// One scan as the driver's parameter block asks for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace krvsim {

enum class Source { kFlatbed, kFeeder, kFeederDuplex };

enum class Format { kRaw, kJpeg };

// The colour word: bits per pixel and the light the page is read with.
struct ColourMode {
  uint32_t bits = 24;   // 1, 8 or 24
  char filter = 'C';    // 'C' colour, 'M' mono (luminance), 'R', 'G', 'B' one channel
  bool operator==(const ColourMode&) const = default;
};

using GammaTable = std::array<uint8_t, 256>;

// Gamma channels in the order of the block's channel words.
enum GammaChannel { kGammaMono = 0, kGammaRed = 1, kGammaGreen = 2, kGammaBlue = 3, kGammaChannels = 4 };

// The acquisition window in pixels of the scan's resolution.
struct Window {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t length = 0;
  bool operator==(const Window&) const = default;
};

struct ScanSettings {
  Source source = Source::kFeeder;
  std::optional<uint32_t> doubleFeedLevel;  // 1 or 2 when detection is on
  bool crop = false;
  bool deskew = false;
  ColourMode colour;
  std::string colourWord = "C024";
  Format format = Format::kJpeg;
  uint32_t jpegQuality = 85;
  std::optional<uint32_t> threshold;
  bool gammaUg18 = false;
  std::array<std::optional<GammaTable>, kGammaChannels> gamma;
  std::string colourMatrixMode;  // "UM08" or "UM16" when a matrix is sent
  std::optional<std::array<uint8_t, 9>> colourMatrix;
  uint32_t pageMode = 1;
  uint32_t mainDpi = 0;
  uint32_t subDpi = 0;
  Window window;

  bool Duplex() const { return source == Source::kFeederDuplex; }
  bool Feeder() const { return source != Source::kFlatbed; }
};

}  // namespace krvsim
