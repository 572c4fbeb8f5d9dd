/*
 * Parses profile text into classified lines, answers lookups over them, and edits them in place.
 * ParseLine gives each line its kind, name and value once, and the edits pass new text through it
 * too, so the stored fields stay in step with the text. LinesOf is the shared walk: reads and
 * edits ask it for the indices of a section across its copies, then filter by kind and name. Those
 * indices hold only until lines are added or removed. Serialize writes the stored texts, so
 * untouched lines keep their spacing.
 */
#include "win32/ini_document.h"

#include <unordered_set>

namespace zefwin {
namespace {

// Only LF ends a line; a CR inside a line is part of it.
bool HasLineBreak(std::string_view text) { return text.find('\n') != std::string_view::npos; }

// Adds a name to a list unless the list has it already (without regard to case).
void AddOnce(std::vector<std::string>& names, std::unordered_set<std::string>& seen, const std::string& name) {
  // The set holds lower-case forms while the list keeps the spelling met first: "Fonts" followed
  // by "FONTS" yields just "Fonts".
  if (seen.insert(LowerCase(name)).second) names.push_back(name);
}

}  // namespace

IniDocument::Line IniDocument::ParseLine(std::string text) {
  text.resize(WithoutLineEnd(text).size());
  Line line;
  // A view into text, so text may only be moved into the line after the last use of this view.
  const std::string_view trimmed = TrimBlanks(text);
  if (!trimmed.empty() && trimmed[0] == '[') {
    const size_t close = trimmed.find(']');
    if (close != std::string_view::npos) {
      line.kind = Kind::kHeader;
      // For "[ Fonts ] x" the bracket closes at 8, so the seven characters from 1 are taken and
      // trimmed to "Fonts".
      line.name = TrimBlanks(trimmed.substr(1, close - 1));
    }
  } else if (!trimmed.empty() && trimmed[0] != ';') {
    const size_t equals = trimmed.find('=');
    // Without "=" the position is npos, and substr then takes the whole line as the key.
    const std::string_view key = TrimBlanks(trimmed.substr(0, equals));
    if (!key.empty()) {
      line.kind = Kind::kEntry;
      line.name = key;
      if (equals != std::string_view::npos) line.value = std::string(TrimBlanks(trimmed.substr(equals + 1)));
    }
  }
  line.text = std::move(text);
  return line;
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  document.layout_ = IniText::Split(text);
  document.lines_.reserve(document.layout_.lines.size());
  for (std::string& line : document.layout_.lines) document.lines_.push_back(ParseLine(std::move(line)));
  // From here lines_ alone holds the content; Serialize fills a copy of the layout from it.
  document.layout_.lines.clear();
  return document;
}

std::string IniDocument::Serialize() const {
  IniText text = layout_;
  text.lines.reserve(lines_.size());
  for (const Line& line : lines_) text.lines.push_back(line.text);
  return text.Join();
}

std::vector<size_t> IniDocument::LinesOf(std::string_view section, bool withHeaders) const {
  std::vector<size_t> members;
  bool inside = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kHeader) {
      // Decided anew at each header, so a different section ends the run and a later copy of the
      // wanted one resumes it.
      inside = EqualNoCase(lines_[i].name, section);
      if (!inside || !withHeaders) continue;
    }
    if (inside) members.push_back(i);
  }
  return members;
}

size_t IniDocument::FindHeader(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kHeader && EqualNoCase(lines_[i].name, section)) return i;
  }
  return lines_.size();
}

size_t IniDocument::SectionEnd(size_t header) const {
  size_t end = header + 1;
  while (end < lines_.size() && lines_[end].kind != Kind::kHeader) ++end;
  return end;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Line& line : lines_) {
    if (line.kind == Kind::kHeader) AddOnce(names, seen, line.name);
  }
  return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (size_t i : LinesOf(section, false)) {
    if (lines_[i].kind == Kind::kEntry) AddOnce(names, seen, lines_[i].name);
  }
  return names;
}

std::vector<std::string> IniDocument::SectionEntries(std::string_view section) const {
  std::vector<std::string> entries;
  for (size_t i : LinesOf(section, false)) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kEntry) entries.push_back(line.value ? line.name + "=" + *line.value : line.name);
  }
  return entries;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const {
  for (size_t i : LinesOf(section, false)) {
    const Line& line = lines_[i];
    if (line.kind != Kind::kEntry || !EqualNoCase(line.name, key)) continue;
    const std::string value = line.value.value_or(std::string());
    // The length test keeps a lone quote from matching itself as both ends. A value of "" in
    // quotes becomes empty, while one with different quotes at its ends stays whole.
    const bool quoted = value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
    return quoted ? value.substr(1, value.size() - 2) : value;
  }
  return std::nullopt;
}

// ParseLine ends a name at the first "]", so "a]b" would read back as "a".
bool IniDocument::IsWritableSection(std::string_view section) {
  return !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool IniDocument::IsWritableKey(std::string_view key) {
  return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos && key[0] != ';' &&
         key[0] != '[';
}

bool IniDocument::IsWritableValue(std::string_view value) { return !HasLineBreak(value); }

bool IniDocument::IsWritableEntry(std::string_view line) {
  // Trimmed first because ParseLine trims too: an entry " [x]" would otherwise turn into a header
  // and split the section.
  const std::string_view trimmed = TrimBlanks(line);
  return !HasLineBreak(line) && (trimmed.empty() || trimmed[0] != '[');
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  for (size_t i : LinesOf(section, false)) {
    Line& line = lines_[i];
    if (line.kind != Kind::kEntry || !EqualNoCase(line.name, key)) continue;
    // Keeps the key's spelling from the file. The text is rebuilt without blanks, so setting 1 on
    // "key = 1" stores "key=1" and counts as a change.
    std::string text = line.name + "=" + std::string(value);
    if (text == line.text) return false;
    line = ParseLine(std::move(text));
    return true;
  }
  const std::string entry = std::string(key) + "=" + std::string(value);
  // Reached only when no copy of the section has the key; the new entry then goes into the first
  // copy.
  const size_t header = FindHeader(section);
  if (header == lines_.size()) {
    AppendSection(section, {entry});
    return true;
  }
  // After the last entry of the section, so that blank lines and comments
  // that lead into the next section stay with it.
  size_t position = header + 1;
  // With the header at 4, entries at 5 and 6, a blank at 7 and the next header at 8, the position
  // ends at 7, just before the blank.
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::kEntry) position = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position), ParseLine(entry));
  return true;
}

bool IniDocument::RemoveLines(const std::vector<size_t>& sortedIndices) {
  if (sortedIndices.empty()) return false;
  std::vector<Line> kept;
  kept.reserve(lines_.size() - sortedIndices.size());
  size_t next = 0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    // One cursor walks the indices alongside the lines, so they must be ascending and without
    // duplicates; an index out of order would stall it and keep the remaining lines.
    if (next < sortedIndices.size() && sortedIndices[next] == i) {
      ++next;
    } else {
      kept.push_back(std::move(lines_[i]));
    }
  }
  lines_ = std::move(kept);
  return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  std::vector<size_t> doomed;
  for (size_t i : LinesOf(section, false)) {
    if (lines_[i].kind == Kind::kEntry && EqualNoCase(lines_[i].name, key)) doomed.push_back(i);
  }
  return RemoveLines(doomed);
}

// Takes whole copies, with their comments and blank lines, not just the entries.
bool IniDocument::DeleteSection(std::string_view section) { return RemoveLines(LinesOf(section, true)); }

bool IniDocument::ReplaceSection(std::string_view section, const std::vector<std::string>& entries) {
  const size_t header = FindHeader(section);
  if (header == lines_.size()) {
    AppendSection(section, entries);
    return true;
  }
  std::vector<size_t> doomed;
  for (size_t i : LinesOf(section, false)) {
    if (lines_[i].kind == Kind::kEntry) doomed.push_back(i);
  }
  const size_t end = SectionEnd(header);
  // The first entry found may lie in a later copy when the first copy has none; the new entries
  // then go right below the first header.
  const size_t position = !doomed.empty() && doomed[0] < end ? doomed[0] : header + 1;
  std::vector<Line> rebuilt;
  rebuilt.reserve(lines_.size() + entries.size());
  size_t next = 0;
  // Runs one step past the last line so that a header at the very end still gets its entries: with
  // the header at 2 of 3 lines, the position is 3.
  for (size_t i = 0; i <= lines_.size(); ++i) {
    if (i == position) {
      for (const std::string& entry : entries) rebuilt.push_back(ParseLine(entry));
    }
    if (i == lines_.size()) break;
    if (next < doomed.size() && doomed[next] == i) {
      ++next;
    } else {
      // Copied rather than moved, since the old lines are still compared with the rebuilt ones
      // below.
      rebuilt.push_back(lines_[i]);
    }
  }
  // Equal counts don't prove equality, so the texts are compared as well; replacing entries by
  // identical ones answers false.
  bool changed = rebuilt.size() != lines_.size();
  for (size_t i = 0; !changed && i < rebuilt.size(); ++i) changed = rebuilt[i].text != lines_[i].text;
  lines_ = std::move(rebuilt);
  return changed;
}

void IniDocument::AppendSection(std::string_view section, const std::vector<std::string>& entries) {
  lines_.push_back(ParseLine(std::string("[").append(section).append("]")));
  for (const std::string& entry : entries) lines_.push_back(ParseLine(entry));
}

}  // namespace zefwin
