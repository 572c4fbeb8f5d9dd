/*
 * Rebuilds a dialog template field by field, passing the caption, the font and the titles of
 * standard controls through the translator. Reader walks the source and Writer appends the result
 * in the same field order, while their offsets drift apart as texts change length. The classic and
 * extended forms share one path that differs in header sizes, peek offsets and the additional font
 * fields. A failed read ends the whole translation with none, and the partly written output is
 * dropped.
 */
#include "dialog_template.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "win32/windows1252.h"

namespace lk {
namespace {

constexpr uint32_t kDsSetFont = 0x40;
constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr size_t kClassicHeader = 18;
constexpr size_t kExtendedHeader = 26;
constexpr size_t kClassicItem = 18;
constexpr size_t kExtendedItem = 24;
constexpr size_t kMaxFaceName = 31;  // a font's face name holds 32 characters with its terminator

// Reads the template's fields; every read is checked against its end.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool Raw(size_t count, std::vector<uint8_t>& out) {
    // position_ never passes size_, so this subtraction cannot wrap, whereas adding a large count
    // to position_ could.
    if (count > size_ - position_) return false;
    out.assign(bytes_ + position_, bytes_ + position_ + count);
    position_ += count;
    return true;
  }
  bool Word(uint16_t& value) {
    if (2 > size_ - position_) return false;
    value = static_cast<uint16_t>(bytes_[position_] | bytes_[position_ + 1] << 8);
    position_ += 2;
    return true;
  }
  // Looks at an absolute offset without moving the position. Past the end it gives 0, so a
  // template too short for its header is refused by the later Raw, not here.
  uint16_t PeekWord(size_t offset) const {
    return offset + 2 <= size_ ? static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8) : 0;
  }
  uint32_t PeekLong(size_t offset) const { return PeekWord(offset) | static_cast<uint32_t>(PeekWord(offset + 2)) << 16; }
  // A text up to its terminator; false when the bytes end before it.
  bool Text(std::u16string& text) {
    text.clear();
    for (uint16_t c; Word(c);) {
      if (c == 0) return true;
      text += static_cast<char16_t>(c);
    }
    return false;
  }
  // Alignment counts from the start of the template, not from its address: position 45 moves to
  // 48, and 48 stays.
  bool Align() {
    const size_t aligned = (position_ + 3) & ~size_t{3};
    if (aligned > size_) return false;
    position_ = aligned;
    return true;
  }
 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

class Writer {
 public:
  void Raw(const std::vector<uint8_t>& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void Word(uint16_t value) {
    out_.push_back(static_cast<uint8_t>(value));
    out_.push_back(static_cast<uint8_t>(value >> 8));
  }
  void Text(const std::u16string& text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  // Pads by the output's own length, because a translated text can shift the items behind it.
  void Align() {
    while (out_.size() % 4) out_.push_back(0);
  }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// A menu, class or title field: none, an ordinal, or a text.
struct Field {
  enum Kind { kNone, kOrdinal, kText } kind = kNone;
  uint16_t ordinal = 0;
  std::u16string text;
};

bool ReadField(Reader& reader, Field& field) {
  uint16_t first;
  if (!reader.Word(first)) return false;
  if (first == 0) {
    field.kind = Field::kNone;
    return true;
  }
  if (first == 0xFFFF) {
    field.kind = Field::kOrdinal;
    return reader.Word(field.ordinal);
  }
  std::u16string rest;
  if (!reader.Text(rest)) return false;
  field.kind = Field::kText;
  // The first word was read to tell the kinds apart and is already the first character of the
  // text, so it goes back in front.
  field.text = static_cast<char16_t>(first) + rest;
  return true;
}

void WriteField(Writer& writer, const Field& field) {
  switch (field.kind) {
    case Field::kNone: writer.Word(0); break;
    case Field::kOrdinal:
      writer.Word(0xFFFF);
      writer.Word(field.ordinal);
      break;
    case Field::kText: writer.Text(field.text); break;
  }
}

std::u16string TranslateWide(const std::u16string& text, const TextTranslator& translate) {
  return zefwin::WidenWindows1252(translate(zefwin::NarrowToWindows1252(text)));
}

// The predefined classes go by ordinal: button, edit, static, list box,
// scroll bar, combo box.
bool IsStandardClass(const Field& field) {
  return field.kind == Field::kOrdinal && field.ordinal >= 0x80 && field.ordinal <= 0x85;
}

// "face/points" of a translated font specification; none without "/" or
// without a point size.
bool ParseFontSpec(const std::string& spec, std::string& face, uint16_t& points) {
  const size_t slash = spec.find('/');
  if (slash == std::string::npos) return false;
  const std::string number = spec.substr(slash + 1);
  char* end = nullptr;
  const long value = std::strtol(number.c_str(), &end, 10);
  // Text after the number is ignored, so "Arial/9pt" gives 9 points, while "Arial/" and "Arial/0"
  // are refused.
  if (end == number.c_str() || value <= 0 || value > 0x7FFF) return false;
  face = spec.substr(0, std::min(slash, kMaxFaceName));
  points = static_cast<uint16_t>(value);
  return true;
}

struct Font {
  uint16_t points = 0;
  std::vector<uint8_t> extendedFields;  // weight, italic, character set
  std::u16string face;
};

void TranslateFont(Font& font, const TextTranslator& translate) {
  const std::string spec = zefwin::NarrowToWindows1252(font.face) + "/" + std::to_string(font.points);
  const std::string translated = translate(spec);
  std::string face;
  uint16_t points;
  // A translation that cannot be parsed leaves both the face and the size as they were, never just
  // one of them changed.
  if (translated == spec || !ParseFontSpec(translated, face, points)) return;
  font.face = zefwin::WidenWindows1252(face);
  font.points = points;
}

// Copies one item, translating the title of a standard control.
bool CopyItem(Reader& reader, Writer& writer, bool extended, const TextTranslator& translate) {
  std::vector<uint8_t> header;
  Field itemClass;
  Field title;
  uint16_t extra;
  std::vector<uint8_t> creationData;
  // Alignment comes before each item, so the last one needs no padding after it. All fields are
  // read before the first is written.
  if (!reader.Align() || !reader.Raw(extended ? kExtendedItem : kClassicItem, header) ||
      !ReadField(reader, itemClass) || !ReadField(reader, title) || !reader.Word(extra) ||
      !reader.Raw(extra, creationData)) {
    return false;
  }
  // Ordinal titles and the titles of other classes go out unchanged.
  if (title.kind == Field::kText && IsStandardClass(itemClass)) title.text = TranslateWide(title.text, translate);
  writer.Align();
  writer.Raw(header);
  WriteField(writer, itemClass);
  WriteField(writer, title);
  writer.Word(extra);
  writer.Raw(creationData);
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> TranslateDialogTemplate(const uint8_t* bytes, size_t size,
                                                            const TextTranslator& translate) {
  if (!bytes) return std::nullopt;
  Reader reader(bytes, size);
  // A classic template begins with its style instead, so both words must match before the bytes
  // are read as extended.
  const bool extended = reader.PeekWord(0) == 1 && reader.PeekWord(2) == kExtendedSignature;
  // In the extended form the style follows the version, signature, help id and extended style: 2 +
  // 2 + 4 + 4 = 12.
  const uint32_t style = reader.PeekLong(extended ? 12 : 0);
  const uint16_t items = reader.PeekWord(extended ? 16 : 8);

  std::vector<uint8_t> header;
  Field menu;
  Field windowClass;
  std::u16string caption;
  if (!reader.Raw(extended ? kExtendedHeader : kClassicHeader, header) || !ReadField(reader, menu) ||
      !ReadField(reader, windowClass) || !reader.Text(caption)) {
    return std::nullopt;
  }
  Font font;
  const bool hasFont = style & kDsSetFont;
  if (hasFont && (!reader.Word(font.points) || (extended && !reader.Raw(4, font.extendedFields)) ||
                  !reader.Text(font.face))) {
    return std::nullopt;
  }

  Writer writer;
  // The header goes out byte for byte, so its item count and font flag must still describe what
  // follows: the loop writes exactly that many items, and a font is written just when the flag is
  // set.
  writer.Raw(header);
  WriteField(writer, menu);
  WriteField(writer, windowClass);
  writer.Text(TranslateWide(caption, translate));
  if (hasFont) {
    TranslateFont(font, translate);
    writer.Word(font.points);
    // Empty for a classic template, so this adds no bytes there.
    writer.Raw(font.extendedFields);
    writer.Text(font.face);
  }
  for (uint16_t i = 0; i < items; ++i) {
    if (!CopyItem(reader, writer, extended, translate)) return std::nullopt;
  }
  return writer.Take();
}

}  // namespace lk
