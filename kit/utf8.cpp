#include "utf8.h"

#include "win32/windows1252.h"

namespace lk {
namespace {

// Decodes one UTF-8 character at text[i], advancing i; none when the bytes
// are not the shortest form of a Unicode scalar value.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t c;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) return std::nullopt;
    const unsigned char next = static_cast<unsigned char>(text[i++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kShortest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

}  // namespace

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
  std::string text;
  size_t i = 0;
  while (i < utf8.size()) {
    std::optional<char32_t> c = DecodeUtf8(utf8, i);
    if (!c || *c > 0xFFFF) return std::nullopt;
    const char16_t unit = static_cast<char16_t>(*c);
    const char byte = zefwin::Utf16ToWindows1252(unit);
    // The code page answers '?' for a character it lacks.
    if (byte == '?' && unit != u'?') return std::nullopt;
    text += byte;
  }
  return text;
}

}  // namespace lk
