// The palette stage: colour pixels into palette indices.
#include <algorithm>
#include <array>

#include "include/sdkfixq.h"
#include "pipeline/sdkfixstage.h"

namespace {

constexpr uint32_t kCubeSide = 6;  // 8-bit colour: a 6 x 6 x 6 cube of 216 indices

// The cube coordinate of an 8-bit component.
constexpr uint32_t Quantize(uint32_t component) { return kCubeSide * component / 256; }

// Colour maps of 256 entries of three 16-bit components: for 2 bits the 64
// combinations of four levels, for 4 bits the 216 of six; the rest are 0.
struct Colour {
  uint16_t r, g, b;
  constexpr bool operator==(const Colour&) const = default;
};
constexpr uint16_t kLevels2[4] = {0, 21845, 43690, 65535};
constexpr uint16_t kLevels6[6] = {0, 13107, 26214, 39321, 52428, 65535};
// The level a 4-bit component is shown with.
constexpr uint16_t kLevelOf4[16] = {0,     0,     13107, 13107, 13107, 26214, 26214, 26214,
                                    39321, 39321, 39321, 52428, 52428, 52428, 65535, 65535};

template <uint32_t Side>
constexpr std::array<Colour, 256> ColourMap(const uint16_t (&levels)[Side]) {
  std::array<Colour, 256> map{};
  for (uint32_t r = 0; r < Side; ++r)
    for (uint32_t g = 0; g < Side; ++g)
      for (uint32_t b = 0; b < Side; ++b) map[(r * Side + g) * Side + b] = {levels[r], levels[g], levels[b]};
  return map;
}

// For each value of three `Bits`-bit components (R highest), the first
// colour map entry with exactly its levels; -4433 for a value without one.
template <uint32_t Bits, uint32_t Side>
std::array<uint8_t, 1u << (3 * Bits)> LookupTable(const uint16_t (&mapLevels)[Side],
                                                  const uint16_t (&levelOf)[1u << Bits]) {
  const std::array<Colour, 256> map = ColourMap(mapLevels);
  std::array<uint8_t, 1u << (3 * Bits)> table{};
  constexpr uint32_t mask = (1u << Bits) - 1;
  for (uint32_t value = 0; value < table.size(); ++value) {
    const Colour wanted{levelOf[(value >> (2 * Bits)) & mask], levelOf[(value >> Bits) & mask], levelOf[value & mask]};
    const auto entry = std::find(map.begin(), map.end(), wanted);
    if (entry == map.end()) SDKThrow(SDK_ERR_OUT_OF_ORDER);
    table[value] = static_cast<uint8_t>(entry - map.begin());
  }
  return table;
}

// Each table is built once, by the first window that needs it (a static
// the language initialises once for all threads).
const uint8_t* Table2() {
  static const auto table = LookupTable<2>(kLevels2, kLevels2);
  return table.data();
}
const uint8_t* Table4() {
  static const auto table = LookupTable<4>(kLevels6, kLevelOf4);
  return table.data();
}

}  // namespace

class SDKPaletteStageC final : public SDKFixWindowStageC {
 public:
  explicit SDKPaletteStageC(SDKScanQueueC& gate)
      : SDKFixWindowStageC(gate, SDKFixDataKind<SDK_FIX_PALETTE_DATA_SIZE>) {}

 private:
  bool TakeTag(const SDKMsgTagLongC& tag) override;
  bool Decide() override;
  SDKMsgC* ReshapeData(SDKMsgPtr data) override;
  void Quantize(const SDKMsgDataBaseC& data);
  void Index(const SDKMsgDataBaseC& data);

  long mode_ = 0;
  uint32_t bits_ = 0;
  uint32_t width_ = 0;
  uint32_t component_ = 0;  // 8 bits: components of the current pixel done
  uint32_t index_ = 0;      // and their part of its index
  uint32_t acc_ = 0;        // 1, 2, 4 bits: bits not yet taken
  uint32_t accBits_ = 0;
  uint32_t pixel_ = 0;  // pixels of the current line done
  bool half_ = false;   // 1 bit: an output byte waits for its second index
  uint8_t byte_ = 0;
  const uint8_t* table_ = nullptr;  // 2 and 4 bits: the index of each pixel value
};

bool SDKPaletteStageC::TakeTag(const SDKMsgTagLongC& tag) {
  if (tag.tag != SDK_TAG_FIX_PALETTE) return false;
  mode_ = tag.value;
  return true;
}

// At the window's first data: uncompressed colour of 1, 2, 4 or 8 bits
// becomes palette indices, announced before that data.
bool SDKPaletteStageC::Decide() {
  const SDKFixAttrsC& attrs = Attrs();
  const long bits = attrs.bitsPerSample;
  if (mode_ <= 1 || attrs.samplesPerPixel != 3 || attrs.compression != SDK_COMPRESSION_NONE) return false;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
  bits_ = static_cast<uint32_t>(bits);
  if (bits_ != 8) width_ = SDKFixInRange(attrs.imageWidth, 1, SDK_FIX_MAX_WIDTH);
  if (bits_ == 2) table_ = Table2();
  if (bits_ == 4) table_ = Table4();
  Ready().Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_SAMPLES_PER_PIXEL, 1));
  Ready().Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_BITS_PER_SAMPLE, bits_ == 1 ? 4 : 8));
  Ready().Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_PHOTOMETRIC, SDK_PHOTOMETRIC_PALETTE));
  Ready().Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_COLOR_MAP, 0));
  Output().SetLimit(Output().GetCapacity());
  component_ = 0;
  index_ = 0;
  acc_ = 0;
  accBits_ = 0;
  pixel_ = 0;
  half_ = false;
  return true;
}

SDKMsgC* SDKPaletteStageC::ReshapeData(SDKMsgPtr data) {
  if (bits_ == 8) {
    Quantize(*SDKAsData(data.get()));
  } else {
    Index(*SDKAsData(data.get()));
  }
  return nullptr;
}

// 8 bits: a pixel split across messages keeps the part of its index that
// its first components gave.
void SDKPaletteStageC::Quantize(const SDKMsgDataBaseC& data) {
  static constexpr uint32_t kWeights[3] = {kCubeSide * kCubeSide, kCubeSide, 1};
  SDKFixCursorC out(Output());
  const uint8_t* in = data.GetData();
  const uint32_t count = data.GetByteCount();
  for (uint32_t i = 0; i < count; ++i) {
    index_ += kWeights[component_] * ::Quantize(in[i]);
    if (++component_ == 3) {
      out.Put(static_cast<uint8_t>(index_));
      component_ = 0;
      index_ = 0;
    }
  }
  out.Done();
}

// 1, 2 and 4 bits: a pixel is a group of three components, R highest. At
// a line's end the rest of the input byte is skipped and, for 1 bit (two
// 4-bit indices a byte), a half byte goes out.
void SDKPaletteStageC::Index(const SDKMsgDataBaseC& data) {
  SDKFixCursorC out(Output());
  const uint8_t* in = data.GetData();
  const uint32_t count = data.GetByteCount();
  const uint32_t group = 3 * bits_;
  const uint32_t mask = (1u << group) - 1;
  for (uint32_t i = 0; i < count; ++i) {
    acc_ = (acc_ << 8) | in[i];
    accBits_ += 8;
    while (accBits_ >= group) {
      accBits_ -= group;
      const uint32_t value = (acc_ >> accBits_) & mask;
      if (bits_ != 1) {
        out.Put(table_[value]);
      } else if (half_) {
        out.Put(static_cast<uint8_t>(byte_ | value));
        half_ = false;
      } else {
        byte_ = static_cast<uint8_t>(value << 4);
        half_ = true;
      }
      if (++pixel_ == width_) {
        pixel_ = 0;
        accBits_ = 0;
        if (half_) out.Put(byte_);
        half_ = false;
      }
    }
  }
  out.Done();
}

template class SDKFixLevelC<SDKConvert8to4C, SDKPaletteStageC>;
