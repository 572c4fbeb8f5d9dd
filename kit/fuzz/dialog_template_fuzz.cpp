// Any bytes as a dialog template: translated without a fault, and a template
// that is read is written again byte for byte when nothing is translated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lk::TextTranslator unchanged = [](const std::string& text) { return text; };
  std::optional<std::vector<uint8_t>> copy = lk::TranslateDialogTemplate(data, size, unchanged);
  if (!copy) return 0;
  std::optional<std::vector<uint8_t>> again = lk::TranslateDialogTemplate(copy->data(), copy->size(), unchanged);
  if (!again || *again != *copy) std::abort();
  return 0;
}
