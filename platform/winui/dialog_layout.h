// A dialog template read into its parts: the dialog and its controls, in
// dialog units. Reads the classic form (DLGTEMPLATE, DLGITEMTEMPLATE) and
// the extended one (version 1, signature 0xFFFF); every field is checked
// against the template's size, and a damaged template is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win32/types.h"

namespace zefwin {

// A class or title field: an ordinal or a text (Windows-1252).
struct TemplateName {
  std::optional<WORD> ordinal;
  std::string text;
};

struct ControlLayout {
  DWORD style = 0, exStyle = 0, helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName windowClass;
  TemplateName title;
};

struct DialogLayout {
  DWORD style = 0, exStyle = 0, helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName windowClass;  // empty text: the dialog class
  std::string caption;
  std::vector<ControlLayout> controls;
};

// False for a template that does not fit in `size` bytes or is damaged.
bool ReadDialogLayout(const uint8_t* data, size_t size, DialogLayout& layout);

}  // namespace zefwin
