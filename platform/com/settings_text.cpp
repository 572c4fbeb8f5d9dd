/*
 * Keeps settings as an ordered list of pairs, so that Parse, SetNumber and Format give keys back
 * in their first order; for a repeated key, the first pair is the one read and changed.
 */
#include "com/settings_text.h"

#include <charconv>

namespace zefwin {

bool SettingsText::Parse(const std::string& text) {
  if (text.find_first_of("|()") != std::string::npos) return false;
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find(';', from);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(from, end - from);
    const size_t equals = pair.find('=');
    // The value may be empty but not the key, and only the first "=" splits: "a=b=c" gives "a" and
    // "b=c". An empty pair as in "a=1;;b=2" fails, while one closing ";" passes.
    if (equals == std::string::npos || equals == 0) return false;
    pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    from = end + 1;
  }
  pairs_ = std::move(pairs);
  return true;
}

std::string SettingsText::Format() const {
  std::string text;
  for (const auto& [key, value] : pairs_) {
    if (!text.empty()) text += ';';
    text += key + '=' + value;
  }
  return text;
}

std::optional<long> SettingsText::Number(const std::string& key) const {
  for (const auto& [k, value] : pairs_) {
    if (k != key) continue;
    long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be a number in range: "12x" gives none.
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
  }
  return std::nullopt;
}

void SettingsText::SetNumber(const std::string& key, long value) {
  for (auto& [k, v] : pairs_)
    if (k == key) {
      v = std::to_string(value);
      return;
    }
  pairs_.emplace_back(key, std::to_string(value));
}

}  // namespace zefwin
