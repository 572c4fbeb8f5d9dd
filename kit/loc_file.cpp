/*
 * Turns the text of a localisation file into a list of translation pairs. ParseLocFile cuts the
 * contents into lines and hands those that are neither empty nor comments to ParseLine, which
 * splits at the tab and passes both halves through ReadSide. An empty optional from any step drops
 * that one line.
 */
#include "loc_file.h"

#include <optional>
#include <unordered_set>

#include "utf8.h"

namespace lk {
namespace {

// One side of a line with its escapes resolved; none for an unknown escape.
std::optional<std::string> Unescape(std::string_view side) {
  std::string text;
  for (size_t i = 0; i < side.size(); ++i) {
    if (side[i] != '\\') {
      text += side[i];
      continue;
    }
    if (++i == side.size()) return std::nullopt;
    switch (side[i]) {
      case 't': text += '\t'; break;
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case '\\': text += '\\'; break;
      case '#': text += '#'; break;
      default: return std::nullopt;
    }
  }
  return text;
}

std::optional<std::string> ReadSide(std::string_view side) {
  std::optional<std::string> utf8 = Unescape(side);
  if (!utf8 || utf8->empty()) return std::nullopt;
  return Utf8ToWindows1252(*utf8);
}

std::optional<LocEntry> ParseLine(std::string_view line) {
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos) return std::nullopt;
  std::optional<std::string> original = ReadSide(line.substr(0, tab));
  std::optional<std::string> translation = ReadSide(line.substr(tab + 1));
  // The limit counts Windows-1252 bytes, after conversion, so an "é" that takes two bytes in UTF-8
  // counts as one.
  if (!original || !translation || translation->size() > kMaxTranslation) return std::nullopt;
  return LocEntry{std::move(*original), std::move(*translation)};
}

}  // namespace

std::vector<LocEntry> ParseLocFile(std::string_view contents) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (contents.substr(0, kByteOrderMark.size()) == kByteOrderMark) contents.remove_prefix(kByteOrderMark.size());
  std::vector<LocEntry> entries;
  std::unordered_set<std::string> seen;
  while (!contents.empty()) {
    const size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    // For a last line without a line feed, end + 1 would wrap to 0, remove nothing and loop for
    // ever.
    contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::optional<LocEntry> entry = ParseLine(line);
    // Only a line that parsed claims its original, so a malformed line does not block a good one
    // further down.
    if (entry && seen.insert(entry->original).second) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace lk
