/*
 * Cuts a text into lines without their ends and joins them again, and supplies the ASCII-only name
 * comparison. Split remembers one line end, the first, and Join gives it to each line, so mixed
 * ends become uniform and an unended last line gains one.
 */
#include "win32/ini_text.h"

namespace zefwin {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

IniText IniText::Split(std::string_view text) {
  IniText split;
  if (text.substr(0, kBom.size()) == kBom) {
    split.bom = true;
    text.remove_prefix(kBom.size());
  }
  const size_t firstEnd = text.find('\n');
  // The test for 0 guards text[firstEnd - 1] when the text starts with LF. Without any LF the CR
  // LF default stays.
  if (firstEnd != std::string_view::npos && (firstEnd == 0 || text[firstEnd - 1] != '\r')) {
    split.ending = "\n";
  }
  // "a\nb\n" gives two lines: nothing is left after the last LF, so no empty line is added.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    split.lines.emplace_back(WithoutLineEnd(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return split;
}

std::string IniText::Join() const {
  size_t size = bom ? kBom.size() : 0;
  for (const std::string& line : lines) size += line.size() + ending.size();
  std::string text;
  text.reserve(size);
  if (bom) text += kBom;
  for (const std::string& line : lines) {
    text += line;
    text += ending;
  }
  return text;
}

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Folds with the same LowerAscii as EqualNoCase, so two names are equal there exactly when their
// lower-case forms match.
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

}  // namespace zefwin
