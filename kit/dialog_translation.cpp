// Translating a dialog's texts. The window stand-in has no child windows to
// walk yet, so a dialog is translated from its template before it is made
// (LkTranslateDialogTemplate); a dialog window handed to LkTranslateDialog is
// left as it is until windows carry texts.
#include <cstring>

#include "dialog_template.h"
#include "lk1.h"
#include "translation_store.h"

namespace {

constexpr long kNotSupported = -4501;

std::string Translate(const std::string& text) {
  const std::string* translation = lk::TranslationStore::Instance().Lookup(text.c_str());
  return translation ? *translation : text;
}

}  // namespace

LK1_API void LkTranslateDialog(HWND /*dialog*/) {}

LK1_API long LkTranslateDialogTemplate(const void* source, long size, void* destination, long capacity) {
  if (!source || size <= 0) return kNotSupported;
  std::optional<std::vector<uint8_t>> translated =
      lk::TranslateDialogTemplate(static_cast<const uint8_t*>(source), static_cast<size_t>(size), Translate);
  if (!translated) return kNotSupported;
  const long needed = static_cast<long>(translated->size());
  if (destination && needed <= capacity) std::memcpy(destination, translated->data(), translated->size());
  return needed;
}
