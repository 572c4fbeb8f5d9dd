/*
 * Turns the registry text into keys with their values and back. Parse walks the lines that
 * IniText::Split yields, opens a key at a valid section line and lets ParseValue read the lines
 * below it; Serialize writes the same forms through Quoted and FormatData, so a change to a writer
 * needs the same change in its reader. keys_ keeps the order of creation and index_ the place of
 * each path in it, so both must grow together. Keys are appended and never removed or reordered,
 * which keeps those places valid.
 */
#include "win32/ini_hive.h"

#include <cstdio>

#include "win32/ini_text.h"

namespace zefwin {
namespace {

constexpr DWORD kTextType = 1;    // REG_SZ
constexpr DWORD kNumberType = 4;  // REG_DWORD
constexpr size_t kMaxNameLength = 255;
constexpr size_t kMaxDepth = 512;  // subkeys below a root

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsRoot(std::string_view name) {
  return EqualNoCase(name, RegistryHive::kLocalMachine) || EqualNoCase(name, RegistryHive::kCurrentUser);
}

// The size test comes first to keep path[parent.size()] in range. The backslash test keeps
// "ROOT\AB" from counting as below "ROOT\A".
bool IsBelow(std::string_view path, std::string_view parent) {
  return path.size() > parent.size() && path[parent.size()] == '\\' &&
         EqualNoCase(path.substr(0, parent.size()), parent);
}

// On a mismatch `text` stays as it was, so ParseData can try one prefix after another.
bool Consume(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') {
      quoted += '\\';
      quoted += c;
    } else if (IsControl(static_cast<unsigned char>(c))) {
      // Two digits, as ReadQuoted expects: a line feed becomes \x0a. Left as it is, it would end
      // the line in Split and cut the value in two.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Reads a quoted text from the start of `text` and moves past it.
bool ReadQuoted(std::string_view& text, std::string& out) {
  if (!Consume(text, "\"")) return false;
  out.clear();
  while (!text.empty()) {
    const char c = text[0];
    text.remove_prefix(1);
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
    } else if (!text.empty() && (text[0] == '\\' || text[0] == '"')) {
      out += text[0];
      text.remove_prefix(1);
    } else if (text.size() >= 3 && text[0] == 'x' && HexDigit(text[1]) >= 0 && HexDigit(text[2]) >= 0) {
      // "\x41" gives 4 * 16 + 1 = 65, the letter A. The size test above covers the x and both
      // digits.
      out += static_cast<char>(HexDigit(text[1]) * 16 + HexDigit(text[2]));
      text.remove_prefix(3);
    } else {
      // An unknown escape, or a backslash at the end, makes the whole text unreadable; Parse then
      // drops the line.
      return false;
    }
  }
  return false;
}

// Reads an unsigned number of at most `maxDigits` digits in `base` (10 or 16).
bool ReadNumber(std::string_view& text, int base, size_t maxDigits, DWORD& out) {
  size_t count = 0;
  unsigned long long number = 0;
  while (count < text.size()) {
    const int digit = HexDigit(text[count]);
    if (digit < 0 || digit >= base) break;
    number = number * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Tested after each digit, so the 64-bit `number` cannot overflow: 4294967295 passes and
    // 4294967296 fails. On failure `text` has not moved.
    if (++count > maxDigits || number > 0xFFFFFFFFull) return false;
  }
  if (count == 0) return false;
  text.remove_prefix(count);
  out = static_cast<DWORD>(number);
  return true;
}

std::string FormatData(const HiveValue& value) {
  const std::string& data = value.data;
  // The short form fits only when the single zero byte is the last one, since ParseData adds
  // exactly one back. Text without it, or with zeros inside, falls through to the hex form and so
  // keeps its exact bytes.
  if (value.type == kTextType && !data.empty() && data.find('\0') == data.size() - 1) {
    return "sz:" + Quoted(std::string_view(data).substr(0, data.size() - 1));
  }
  char text[32];
  if (value.type == kNumberType && data.size() == 4) {
    DWORD number = 0;
    // The lowest byte is stored first, so the loop runs from the last byte down: 2a 00 00 00
    // becomes 0000002a.
    for (size_t i = 4; i-- > 0;) number = (number << 8) | static_cast<unsigned char>(data[i]);
    std::snprintf(text, sizeof text, "dword:%08lx", number);
    return text;
  }
  std::snprintf(text, sizeof text, "hex(%lu):", value.type);
  std::string formatted = text;
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(text, sizeof text, i ? ",%02x" : "%02x", static_cast<unsigned char>(data[i]));
    formatted += text;
  }
  return formatted;
}

// A false answer can leave `value` half filled, so the caller must discard it.
bool ParseData(std::string_view text, HiveValue& value) {
  DWORD number = 0;
  if (Consume(text, "sz:")) {
    value.type = kTextType;
    if (!ReadQuoted(text, value.data)) return false;
    value.data += '\0';
  } else if (Consume(text, "dword:")) {
    if (!ReadNumber(text, 16, 8, number)) return false;
    value.type = kNumberType;
    value.data.clear();
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
  } else if (Consume(text, "hex(")) {
    if (!ReadNumber(text, 10, 10, value.type) || !Consume(text, "):")) return false;
    value.data.clear();
    while (!text.empty()) {
      // Every byte but the first needs a comma before it. "01," fails, because ReadNumber finds no
      // digit after the comma.
      if (!value.data.empty() && !Consume(text, ",")) return false;
      if (!ReadNumber(text, 16, 2, number)) return false;
      value.data += static_cast<char>(number);
    }
  } else {
    return false;
  }
  // Anything left after the data makes the line invalid.
  return text.empty();
}

// One value line: a quoted name, "=", the data.
bool ParseValue(std::string_view line, HiveValue& value) {
  return ReadQuoted(line, value.name) && Consume(line, "=") && ParseData(line, value);
}

}  // namespace

bool RegistryHive::IsValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (char c : name) {
    if (c == '\\' || IsControl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Without a backslash `slash` is npos and substr takes the whole rest, so a bare root passes. A
// trailing backslash leaves an empty last name, which IsValidName rejects. Depth counts from 0, so
// 512 subkeys pass and the next one fails.
bool RegistryHive::IsValidPath(std::string_view path) {
  size_t slash = path.find('\\');
  if (!IsRoot(path.substr(0, slash))) return false;
  for (size_t depth = 0; slash != std::string_view::npos; ++depth) {
    path.remove_prefix(slash + 1);
    slash = path.find('\\');
    if (depth == kMaxDepth || !IsValidName(path.substr(0, slash))) return false;
  }
  return true;
}

RegistryHive RegistryHive::Parse(std::string_view text) {
  RegistryHive hive;
  std::string current;  // empty while no valid key is open
  for (const std::string& raw : IniText::Split(text).lines) {
    const std::string_view line = TrimBlanks(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.rfind(']');
      // The last "]" closes the section, because a key name may itself contain one.
      current = close != std::string_view::npos ? std::string(line.substr(1, close - 1)) : std::string();
      // Clearing `current` drops the values below an invalid section; otherwise they would land in
      // the key before it.
      if (!IsValidPath(current)) current.clear();
      if (!current.empty()) hive.Create(current);
      continue;
    }
    HiveValue value;
    // The first of several lines with the same name wins. Without the FindValue test SetValue
    // would let the last one win.
    if (!current.empty() && ParseValue(line, value) && !hive.FindValue(current, value.name)) {
      hive.SetValue(current, std::move(value));
    }
  }
  return hive;
}

std::string RegistryHive::Serialize() const {
  std::string text = "; The registry of the Windows stand-in: one section per key, one line per value.\n";
  for (size_t i = 0; i < keys_.size(); ++i) {
    const HiveKey& key = keys_[i];
    // A key without values that its next key lies below needs no line of its own.
    if (key.values.empty() && i + 1 < keys_.size() && IsBelow(keys_[i + 1].path, key.path)) continue;
    // The path is written without escapes, which relies on Create having been given a valid path:
    // no control character can break the line.
    text += "\n[" + key.path + "]\n";
    for (const HiveValue& value : key.values) text += Quoted(value.name) + "=" + FormatData(value) + "\n";
  }
  return text;
}

// The pointer leads into keys_, so a later Create may leave it dangling.
const HiveKey* RegistryHive::FindKey(std::string_view path) const {
  const auto found = index_.find(LowerCase(path));
  return found == index_.end() ? nullptr : &keys_[found->second];
}

HiveKey* RegistryHive::FindKey(std::string_view path) {
  return const_cast<HiveKey*>(static_cast<const RegistryHive&>(*this).FindKey(path));
}

bool RegistryHive::Exists(std::string_view path) const { return IsRoot(path) || FindKey(path) != nullptr; }

// For "ROOT\A\B" the prefixes are "ROOT", "ROOT\A" and the whole path, which puts parents before
// their subkeys. The path is not checked here; callers pass a valid one.
bool RegistryHive::Create(std::string_view path) {
  if (FindKey(path)) return false;
  size_t end = 0;
  do {
    end = path.find('\\', end + 1);
    const std::string_view prefix = path.substr(0, end);
    if (FindKey(prefix)) continue;
    // The size is the new key's place only until push_back, so the index entry comes first.
    index_.emplace(LowerCase(prefix), keys_.size());
    keys_.push_back(HiveKey{std::string(prefix), {}});
  } while (end != std::string_view::npos);
  return true;
}

const HiveValue* RegistryHive::FindValue(std::string_view path, std::string_view name) const {
  const HiveKey* key = FindKey(path);
  if (!key) return nullptr;
  for (const HiveValue& value : key->values) {
    if (EqualNoCase(value.name, name)) return &value;
  }
  return nullptr;
}

void RegistryHive::SetValue(std::string_view path, HiveValue value) {
  // Must come before FindKey: it makes sure that the key exists, and adding a key can move the
  // others.
  Create(path);
  HiveKey& key = *FindKey(path);
  for (HiveValue& old : key.values) {
    if (EqualNoCase(old.name, value.name)) {
      // The stored name keeps its first spelling; just the type and the data change.
      old.type = value.type;
      old.data = std::move(value.data);
      return;
    }
  }
  key.values.push_back(std::move(value));
}

}  // namespace zefwin
