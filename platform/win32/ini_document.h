// One profile (INI) file in memory: its lines as they were read, with the
// reads and edits of the profile functions on top.
//
// A line is a section header "[name]" (text after the first "]" is ignored),
// an entry "key=value" or "key" (a key without a value), or anything else: a
// blank line, a ";" comment, a header without "]", an entry with an empty
// key. Anything else is kept as it was and never read. Names and values lose
// the blanks around them; names compare without regard to case. Lines before
// the first header belong to no section.
//
// A section that stands twice is read as one: its entries in file order, the
// first entry of a key wins. The edits keep that picture: a value is set on
// the first entry of its key, a deletion removes every entry of the key (or
// every copy of the section), so that no older copy shows through.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/ini_text.h"

namespace zefwin {

class ZEFWIN_EXPORT IniDocument {
 public:
  static IniDocument Parse(std::string_view text);
  // The lines in their order, with the file's line ends and byte-order mark.
  std::string Serialize() const;

  // Names of the sections and of the keys of one section, each once, in file order.
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  // The entries of a section as "key=value" (or "key"), duplicates included.
  std::vector<std::string> SectionEntries(std::string_view section) const;
  // The value of a key as a read answers it: one pair of matching quotes
  // around it removed; empty for a key without "=". Null when there is none.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Whether a write with these names, value or entry line would read back as
  // written: no line breaks, a section name without "]", a key that is not
  // empty, holds no "=" and starts with neither ";" nor "[".
  static bool IsWritableSection(std::string_view section);
  static bool IsWritableKey(std::string_view key);
  static bool IsWritableValue(std::string_view value);
  static bool IsWritableEntry(std::string_view line);

  // The edits check nothing: callers check with the IsWritable* tests first.
  // Each answers whether the document changed.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);
  // Replaces every entry of the section by `entries`, which take the place
  // of its first entry; comments and other lines stay where they are.
  bool ReplaceSection(std::string_view section, const std::vector<std::string>& entries);

 private:
  enum class Kind { kOther, kHeader, kEntry };
  struct Line {
    std::string text;
    Kind kind = Kind::kOther;
    std::string name;                  // section name or key, trimmed
    std::optional<std::string> value;  // an entry's trimmed value, null without "="
  };
  static Line ParseLine(std::string text);
  // Indices of the lines that belong to a copy of the section, in order,
  // with or without the copies' headers.
  std::vector<size_t> LinesOf(std::string_view section, bool withHeaders) const;
  // The first header of the section, or lines_.size() when it has none.
  size_t FindHeader(std::string_view section) const;
  // The line after the last line of the copy whose header is at `header`.
  size_t SectionEnd(size_t header) const;
  // Removes the lines at these ascending indices; answers whether there were any.
  bool RemoveLines(const std::vector<size_t>& sortedIndices);
  void AppendSection(std::string_view section, const std::vector<std::string>& entries);

  IniText layout_;  // line ends and byte-order mark; its lines stay empty
  std::vector<Line> lines_;
};

}  // namespace zefwin
