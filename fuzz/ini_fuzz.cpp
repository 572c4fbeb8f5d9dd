// Arbitrary bytes as a profile file: every read of it, a rewrite that must
// read back the same, and edits that must show in the reads that follow.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "win32/ini_document.h"

using zefwin::IniDocument;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Everything the reads of a document answer, in one text.
std::string Reads(const IniDocument& document) {
  std::string reads;
  for (const std::string& section : document.SectionNames()) {
    Require(IniDocument::IsWritableSection(section));
    reads += "[" + section + "]\n";
    for (const std::string& entry : document.SectionEntries(section)) reads += "entry " + entry + "\n";
    for (const std::string& key : document.KeyNames(section)) {
      Require(IniDocument::IsWritableKey(key));
      const auto value = document.Value(section, key);
      Require(value.has_value());
      reads += "value " + key + "=" + *value + "\n";
    }
  }
  return reads;
}

// A rewrite reads back as the document it was made from, and writes the same again.
void RequireStableRewrite(const IniDocument& document) {
  const std::string written = document.Serialize();
  const IniDocument again = IniDocument::Parse(written);
  Require(Reads(again) == Reads(document));
  Require(again.Serialize() == written);
}

// The lines of the input that an entry may be, for the edits.
std::vector<std::string> WritableLines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size() && lines.size() < 8;) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line(text.substr(start, end - start));
    if (!line.empty() && line.find('\0') == std::string::npos && IniDocument::IsWritableEntry(line)) {
      lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  IniDocument document = IniDocument::Parse(text);
  RequireStableRewrite(document);

  const std::vector<std::string> sections = document.SectionNames();
  const std::string section = sections.empty() ? std::string("S") : sections[size % sections.size()];
  const std::vector<std::string> keys = document.KeyNames(section);
  const std::string key = keys.empty() ? std::string("k") : keys[size % keys.size()];
  const std::vector<std::string> lines = WritableLines(text);

  // A value is set as the parser reads that key line.
  const std::string value = lines.empty() ? std::string(" \"v\" ") : lines[0];
  if (IniDocument::IsWritableValue(value)) {
    document.SetValue(section, key, value);
    const IniDocument alone = IniDocument::Parse("[s]\n" + key + "=" + value);
    Require(document.Value(section, key) == alone.Value("s", key));
    RequireStableRewrite(document);
  }

  // A section written whole reads back as the entries it was given.
  document.ReplaceSection(section, lines);
  std::vector<std::string> expected;
  for (const std::string& line : lines) {
    const std::vector<std::string> entries = IniDocument::Parse("[s]\n" + line).SectionEntries("s");
    expected.insert(expected.end(), entries.begin(), entries.end());
  }
  Require(document.SectionEntries(section) == expected);
  RequireStableRewrite(document);

  document.DeleteKey(section, key);
  Require(!document.Value(section, key).has_value());
  RequireStableRewrite(document);

  document.DeleteSection(section);
  for (const std::string& name : document.SectionNames()) Require(!zefwin::EqualNoCase(name, section));
  RequireStableRewrite(document);
  return 0;
}
