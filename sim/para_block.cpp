/*
 * Parses a PARA data block with a cursor that only moves forward. ParseParaBlock settles the
 * source, answers the roller reset and a lone source itself, and leaves the rest to ParseScan,
 * which expects its tokens in one fixed order. Optional tokens are passed over when absent, so a
 * misplaced one surfaces as an error at the next required token. The first failure ends the parse
 * with the byte offset reached.
 */
#include "sim/para_block.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "sim/protocol.h"
#include "sim/typed_value.h"

namespace krvsim {
namespace {

constexpr uint32_t kGammaBytes = 256;
constexpr uint32_t kMatrixBytes = 9;
constexpr uint32_t kMaxPageMode = 2;

// Reads the block front to back; nothing reads past its end.
class Cursor {
 public:
  // Holds a view, not a copy, so the block must outlive the cursor.
  explicit Cursor(const Bytes& block) : text_(reinterpret_cast<const char*>(block.data()), block.size()) {}

  bool AtEnd() const { return at_ == text_.size(); }
  size_t Offset() const { return at_; }

  // The cursor moves only on a match, so callers can try alternatives at the same place. Near the
  // end substr gives a shorter piece, which can't equal the token.
  bool Take(std::string_view token) {
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  std::optional<std::string> TakeWord() {
    if (text_.size() - at_ < 4) return std::nullopt;
    std::string word(text_.substr(at_, 4));
    at_ += 4;
    return word;
  }
  std::optional<uint32_t> TakeValue(size_t width) {
    std::optional<uint32_t> value = ReadTypedValue(text_.substr(at_), width);
    if (value) at_ += width;
    return value;
  }
  bool TakeBinary(uint8_t* out, size_t count) {
    if (text_.size() - at_ < count) return false;
    std::memcpy(out, text_.data() + at_, count);
    at_ += count;
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// "M008" splits into filter M and 8 bits. C is not among the filter letters, so "C008" is refused
// and "C024" needs its own test.
std::optional<ColourMode> ColourOfWord(std::string_view word) {
  if (word == "C024") return ColourMode{24, 'C'};
  if (word.size() != 4 || std::string_view("MRGB").find(word[0]) == std::string_view::npos) return std::nullopt;
  if (word.substr(1) == "008") return ColourMode{8, word[0]};
  if (word.substr(1) == "001") return ColourMode{1, word[0]};
  return std::nullopt;
}

std::optional<GammaChannel> ChannelOfWord(std::string_view word) {
  if (word == "MONO") return kGammaMono;
  if (word == "RED ") return kGammaRed;
  if (word == "GRN ") return kGammaGreen;
  if (word == "BLU ") return kGammaBlue;
  return std::nullopt;
}

// The offset is where the cursor stands, which is past a word already taken: an unknown colour
// word in a block starting "#ADF#COL" is reported at byte 12, not 8.
ParaError Fail(const Cursor& at, std::string what) {
  return ParaError{what + " at byte " + std::to_string(at.Offset())};
}

// JPEG quality, threshold, resolutions and window get no range check here, so a returned
// ScanSettings need not suit the scanner model.
ParaRequest ParseScan(Cursor& in, Source source) {
  ScanSettings s;
  s.source = source;
  // These options are matched in this order only: with "CRP " ahead of "DFL1", the "DFL1" is left
  // over and the parse fails with "no #COL".
  if (in.Take("DFL1")) s.doubleFeedLevel = 1;
  else if (in.Take("DFL2")) s.doubleFeedLevel = 2;
  s.crop = in.Take("CRP ");
  s.deskew = in.Take("SKEW");

  if (!in.Take("#COL")) return Fail(in, "no #COL");
  std::optional<std::string> word = in.TakeWord();
  std::optional<ColourMode> colour = word ? ColourOfWord(*word) : std::nullopt;
  if (!colour) return Fail(in, "unknown colour word");
  s.colour = *colour;
  s.colourWord = *word;

  if (!in.Take("#FMT")) return Fail(in, "no #FMT");
  if (in.Take("RAW ")) {
    s.format = Format::kRaw;
  } else if (in.Take("JPG ")) {
    s.format = Format::kJpeg;
    std::optional<uint32_t> quality;
    if (!in.Take("#JPG") || !(quality = in.TakeValue(kShortValueSize))) return Fail(in, "no JPEG quality");
    s.jpegQuality = *quality;
  } else {
    return Fail(in, "unknown format");
  }

  if (in.Take("#THR")) {
    s.threshold = in.TakeValue(kShortValueSize);
    if (!s.threshold) return Fail(in, "bad threshold");
  }
  if (in.Take("#GMM")) {
    word = in.TakeWord();
    if (!word || (*word != "UG10" && *word != "UG18")) return Fail(in, "unknown gamma mode");
    s.gammaUg18 = *word == "UG18";
  }
  // Tables may come in any channel order, but each channel only once.
  while (in.Take("#GMT")) {
    word = in.TakeWord();
    std::optional<GammaChannel> channel = word ? ChannelOfWord(*word) : std::nullopt;
    if (!channel) return Fail(in, "unknown gamma channel");
    if (s.gamma[*channel]) return Fail(in, "gamma channel given twice");
    // A failed read gives an empty optional, which is unequal to 256, so one test covers an
    // unreadable size and a wrong one.
    if (in.TakeValue(kShortValueSize) != kGammaBytes) return Fail(in, "gamma table is not 256 bytes");
    GammaTable table;
    if (!in.TakeBinary(table.data(), table.size())) return Fail(in, "gamma table cut short");
    s.gamma[*channel] = table;
  }
  if (in.Take("#CMX")) {
    word = in.TakeWord();
    if (!word || (*word != "UM08" && *word != "UM16")) return Fail(in, "unknown colour matrix mode");
    if (in.TakeValue(kShortValueSize) != kMatrixBytes) return Fail(in, "colour matrix is not 9 bytes");
    std::array<uint8_t, kMatrixBytes> matrix;
    if (!in.TakeBinary(matrix.data(), matrix.size())) return Fail(in, "colour matrix cut short");
    s.colourMatrixMode = *word;
    s.colourMatrix = matrix;
  }

  std::optional<uint32_t> value;
  // The order inside the condition matters: the token is taken first, then the value is read, and
  // it is dereferenced only if the read succeeded.
  if (!in.Take("#PAG") || !(value = in.TakeValue(kShortValueSize)) || *value > kMaxPageMode) {
    return Fail(in, "bad #PAG");
  }
  s.pageMode = *value;
  if (!in.Take("#RSM") || !(value = in.TakeValue(kLongValueSize))) return Fail(in, "bad #RSM");
  s.mainDpi = *value;
  if (!in.Take("#RSS") || !(value = in.TakeValue(kLongValueSize))) return Fail(in, "bad #RSS");
  s.subDpi = *value;
  if (!in.Take("#ACQ")) return Fail(in, "no #ACQ");
  // The array order is the order of the values in the block.
  uint32_t* const window[] = {&s.window.x, &s.window.y, &s.window.width, &s.window.length};
  for (uint32_t* field : window) {
    if (!(value = in.TakeValue(kLongValueSize))) return Fail(in, "bad #ACQ value");
    *field = *value;
  }
  if (!in.AtEnd()) return Fail(in, "bytes after #ACQ");
  return s;
}

}  // namespace

ParaRequest ParseParaBlock(const Bytes& block) {
  Cursor in(block);
  // The longer tokens must be tried before "#ADF", which is a prefix of both. Otherwise "#ADFDPLX"
  // would match as the plain feeder and leave "DPLX" for ParseScan to reject.
  if (in.Take(proto::kRollerReset)) {
    std::optional<uint32_t> value = in.TakeValue(kLongValueSize);
    if (!value || !in.AtEnd()) return Fail(in, "bad roller counter value");
    return RollerReset{*value};
  }
  Source source;
  if (in.Take(proto::kSourceDuplex)) {
    source = Source::kFeederDuplex;
  } else if (in.Take(proto::kSourceFeeder)) {
    source = Source::kFeeder;
  } else if (in.Take(proto::kSourceFlatbed)) {
    source = Source::kFlatbed;
  } else {
    return Fail(in, "no paper source");
  }
  if (in.AtEnd()) return SourceOnly{source};
  return ParseScan(in, source);
}

}  // namespace krvsim
