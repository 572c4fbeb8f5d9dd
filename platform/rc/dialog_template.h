// A dialog and its controls, and their binary form: an extended dialog
// template as Windows reads it.
//
// Header: u16 1, u16 0xFFFF, u32 help id, u32 extended style, u32 style,
// u16 control count, i16 x, y, cx, cy; then menu, class and caption (each
// "none" as u16 0, an ordinal as u16 0xFFFF and u16 value, or a
// NUL-terminated UTF-16 text); with DS_SETFONT: u16 point size, u16 weight,
// u8 italic, u8 character set, face name.
// Each control, on a 4-byte boundary: u32 help id, u32 extended style,
// u32 style, i16 x, y, cx, cy, u32 id, class (an ordinal 0x80 to 0x85 for the
// predefined classes, else a text), title (ordinal or text), u16 byte count
// of creation data (always 0 here).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zefrc {

// A field that is empty, a text (Windows-1252) or an ordinal.
struct NameOrOrdinal {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::string text;

  static NameOrOrdinal Ordinal(uint16_t value) { return {true, value, {}}; }
  static NameOrOrdinal Text(std::string value) { return {false, 0, std::move(value)}; }
};

struct DialogControl {
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
};

struct DialogTemplate {
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::string caption;
  // Written when the style has DS_SETFONT.
  uint16_t pointSize = 0, weight = 0;
  uint8_t italic = 0, charset = 1;
  std::string face;
  std::vector<DialogControl> controls;
};

constexpr uint32_t kDialogSetFont = 0x0040;  // DS_SETFONT

// The ordinal of a predefined control class ("BUTTON", "EDIT", "STATIC",
// "LISTBOX", "SCROLLBAR", "COMBOBOX", without regard to case); 0 otherwise.
uint16_t PredefinedClassOrdinal(const std::string& name);

std::vector<uint8_t> WriteDialogTemplate(const DialogTemplate& dialog);

}  // namespace zefrc
