// The appliers of a scan's tag messages: the host thread stores what the
// scan side decided in the driver's tags and passes it on down the chain,
// so that the image attributes reach the next module. A colour map goes on
// as its length and its values. Host thread only.
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/sdkdrvr.h"
#include "framework/sdkstdtags.h"
#include "kit/lk1.h"

namespace {

constexpr long kPaletteKind64 = 6;
constexpr long kKitAllocateFlag = 1;

// Colour levels of a cube side of 4 and of 6 steps.
constexpr uint16_t kLevels4[] = {0, 21845, 43690, 65535};
constexpr uint16_t kLevels6[] = {0, 13107, 26214, 39321, 52428, 65535};
constexpr uint16_t kFull = 65535;

// Red, green and blue arrays of `entries` 16-bit values each, in one block
// of the kit runtime, freed with its owner.
class ColourMapC {
 public:
  explicit ColourMapC(size_t entries)
      : entries_(entries), words_(static_cast<uint16_t*>(LkAllocBlock(static_cast<long>(Bytes()), kKitAllocateFlag))) {
    if (!words_) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
    memset(words_, 0, Bytes());
  }
  ~ColourMapC() { LkFreeBlock(words_); }
  ColourMapC(const ColourMapC&) = delete;
  ColourMapC& operator=(const ColourMapC&) = delete;

  void Set(size_t i, uint16_t red, uint16_t green, uint16_t blue) {
    words_[i] = red;
    words_[entries_ + i] = green;
    words_[2 * entries_ + i] = blue;
  }
  // The value count: three per entry.
  long Count() const { return static_cast<long>(3 * entries_); }
  void* Data() { return words_; }

 private:
  size_t Bytes() const { return 3 * entries_ * sizeof(uint16_t); }

  size_t entries_;
  uint16_t* words_;
};

}  // namespace

void SDKDriverBaseC::ApplyTagLongMsg(std::unique_ptr<SDKMsgTagLongC> msg, bool forward) {
  if (msg->tag == SDK_TAG_COLOR_MAP) {
    // The message announces a palette image: the map is made here.
    msg.reset();
    PostColourMap();
    return;
  }
  // A counter the scan reports is kept for the counter text, then applied
  // like any other.
  KeepCounterValue(msg->tag, msg->value);
  const long r = forward ? SendToNext(ZEF_TAG_SET_LONG, msg->tag, reinterpret_cast<void*>(msg->value)) : 0;
  SDKTagBaseC* tag = FindTag(msg->tag);
  if (tag && tag->AcceptsTagMessage()) tag->SetLong(0, msg->value);
  msg.reset();
  if (r != 0) SDKThrow(r);
}

void SDKDriverBaseC::ApplyTagAsciiMsg(std::unique_ptr<SDKMsgTagAsciiC> msg, bool forward) {
  const long r = forward ? SendToNext(ZEF_TAG_SET_ASCII, msg->tag, const_cast<char*>(msg->GetText())) : 0;
  SDKTagBaseC* tag = FindTag(msg->tag);
  if (tag && tag->AcceptsTagMessage()) tag->SetAscii(msg->GetText());
  msg.reset();
  if (r != 0) SDKThrow(r);
}

void SDKDriverBaseC::ApplyTagRatMsg(std::unique_ptr<SDKMsgTagRatC> msg, bool forward) {
  long pair[2] = {msg->numerator, msg->denominator};
  const long r = forward ? SendToNext(ZEF_TAG_SET_RATIONAL, msg->tag, pair) : 0;
  SDKTagBaseC* tag = FindTag(msg->tag);
  if (tag && tag->AcceptsTagMessage()) tag->SetRat(0, pair[0], pair[1]);
  msg.reset();
  if (r != 0) SDKThrow(r);
}

void SDKDriverBaseC::PostColourMap() {
  const long bits = SDKValueOr(GetStartTag(SDKStartTag::BitsPerSample), 0);
  std::unique_ptr<ColourMapC> map;
  if (bits == 8 && SDKValueOr(GetOptionalTag(SDKOptionalTag::PaletteSource), 0) == kPaletteKind64) {
    map = std::make_unique<ColourMapC>(256);
    for (size_t i = 0; i < 64; ++i) map->Set(i, kLevels4[i / 16], kLevels4[(i % 16) / 4], kLevels4[i % 4]);
  } else if (bits == 8) {
    map = std::make_unique<ColourMapC>(256);
    for (size_t i = 0; i < 216; ++i) map->Set(i, kLevels6[i / 36], kLevels6[(i % 36) / 6], kLevels6[i % 6]);
  } else {
    // The eight corners of the colour cube, entry 4r + 2g + b.
    map = std::make_unique<ColourMapC>(16);
    for (size_t i = 0; i < 8; ++i)
      map->Set(i, (i & 4) ? kFull : 0, (i & 2) ? kFull : 0, (i & 1) ? kFull : 0);
  }
  // The next module's answers do not change the scan.
  SendToNext(ZEF_TAG_SET_LENGTH, SDK_TAG_COLOR_MAP, reinterpret_cast<void*>(map->Count()));
  SendToNext(SDK_MSG_SET_ARRAY, static_cast<long>((static_cast<uint32_t>(map->Count()) << 16) | SDK_TAG_COLOR_MAP),
             map->Data());
}
