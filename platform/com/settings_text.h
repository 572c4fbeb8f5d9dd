// A filter's settings text: "key=value" pairs separated by ";", kept in
// the order they were first set.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zefwin {

class SettingsText {
 public:
  // False (and nothing changed) for a text with a pair without "=" or a
  // character that a chain's settings text reserves ("|", "(", ")").
  bool Parse(const std::string& text);
  std::string Format() const;

  std::optional<long> Number(const std::string& key) const;
  long Number(const std::string& key, long otherwise) const { return Number(key).value_or(otherwise); }
  void SetNumber(const std::string& key, long value);

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace zefwin
