/*
 * Serializes a DialogTemplate into the bytes Windows reads. WriteDialogTemplate emits the header,
 * the optional font block and the controls in one pass, with WriteField encoding the fields that
 * may be empty, text or ordinal. The control count is cut to 16 bits, so the caller must keep it
 * within them, as ParseDialog does.
 */
#include "rc/dialog_template.h"

#include <iterator>

#include "rc/cursor.h"
#include "win32/bytes.h"
#include "win32/windows1252.h"

namespace zefrc {
namespace {

// The order is part of the format: the ordinal is 0x80 plus the index, so STATIC at index 2 gives
// 0x82.
constexpr const char* kPredefinedClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
constexpr uint16_t kFirstClassOrdinal = 0x80;

void WriteField(zefwin::ByteWriter& out, const NameOrOrdinal& field) {
  if (field.isOrdinal) {
    out.U16(0xFFFF);
    out.U16(field.ordinal);
  } else {
    // An empty field is an empty text, whose terminator alone is the u16 0 that means none.
    out.WideText(zefwin::WidenWindows1252(field.text));
  }
}

void WriteRectangle(zefwin::ByteWriter& out, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  for (int16_t value : {x, y, cx, cy}) out.U16(static_cast<uint16_t>(value));
}

}  // namespace

uint16_t PredefinedClassOrdinal(const std::string& name) {
  for (uint16_t i = 0; i < std::size(kPredefinedClasses); ++i) {
    if (SameWord(name, kPredefinedClasses[i])) return static_cast<uint16_t>(kFirstClassOrdinal + i);
  }
  return 0;
}

std::vector<uint8_t> WriteDialogTemplate(const DialogTemplate& dialog) {
  zefwin::ByteWriter out;
  out.U16(1);
  out.U16(0xFFFF);
  out.U32(dialog.helpId);
  out.U32(dialog.exStyle);
  out.U32(dialog.style);
  out.U16(static_cast<uint16_t>(dialog.controls.size()));
  WriteRectangle(out, dialog.x, dialog.y, dialog.cx, dialog.cy);
  WriteField(out, dialog.menu);
  WriteField(out, dialog.windowClass);
  out.WideText(zefwin::WidenWindows1252(dialog.caption));
  if (dialog.style & kDialogSetFont) {
    out.U16(dialog.pointSize);
    out.U16(dialog.weight);
    out.U8(dialog.italic);
    out.U8(dialog.charset);
    out.WideText(zefwin::WidenWindows1252(dialog.face));
  }
  for (const DialogControl& control : dialog.controls) {
    // Pads before each control, so no padding follows the last one.
    out.Align(4);
    out.U32(control.helpId);
    out.U32(control.exStyle);
    out.U32(control.style);
    WriteRectangle(out, control.x, control.y, control.cx, control.cy);
    out.U32(control.id);
    WriteField(out, control.windowClass);
    WriteField(out, control.title);
    out.U16(0);
  }
  return out.Take();
}

}  // namespace zefrc
