/*
 * Parses a dialog statement into a DialogTemplate, ready for WriteDialogTemplate. ParseDialog
 * reads the position and size, hands the option statements to ReadOptions, then reads controls
 * until the closing END, each through ReadControl or, by way of the kForms table, ReadShortForm.
 * The functions pass one cursor along and each leaves it just behind what it read, so the order of
 * the reads is the order of the script's fields. The extended flag admits the fields that only
 * DIALOGEX has.
 */
#include "rc/dialog.h"

#include <initializer_list>
#include <string_view>

#include "rc/constants.h"
#include "rc/fields.h"

namespace zefrc {
namespace {

// ORs the values of the names together. Each non-empty name must be one that LookupConstant knows,
// because the result is dereferenced directly; a new row in kForms may use only such names.
template <class Names>
uint32_t Named(const Names& names) {
  uint32_t value = 0;
  for (std::string_view name : names) {
    if (!name.empty()) value |= *LookupConstant(name);
  }
  return value;
}

// Lets callers pass a braced list, from which the template cannot deduce its type. The empty <>
// picks the template, as a plain call would come back here.
uint32_t Named(std::initializer_list<std::string_view> names) { return Named<>(names); }

enum class Layout {
  kText,    // text, id, x, y, cx, cy
  kNoText,  // id, x, y, cx, cy
  kIcon,    // text, id, x, y [, cx, cy]
};

struct ControlForm {
  std::string_view keyword;
  Layout layout;
  std::string_view windowClass;
  std::string_view defaults[3];  // style names; empty ones are unused
};

const ControlForm kForms[] = {
    {"LTEXT", Layout::kText, "STATIC", {"SS_LEFT", "WS_GROUP"}},
    {"RTEXT", Layout::kText, "STATIC", {"SS_RIGHT", "WS_GROUP"}},
    {"CTEXT", Layout::kText, "STATIC", {"SS_CENTER", "WS_GROUP"}},
    {"PUSHBUTTON", Layout::kText, "BUTTON", {"BS_PUSHBUTTON", "WS_TABSTOP"}},
    {"DEFPUSHBUTTON", Layout::kText, "BUTTON", {"BS_DEFPUSHBUTTON", "WS_TABSTOP"}},
    {"CHECKBOX", Layout::kText, "BUTTON", {"BS_CHECKBOX", "WS_TABSTOP"}},
    {"AUTOCHECKBOX", Layout::kText, "BUTTON", {"BS_AUTOCHECKBOX", "WS_TABSTOP"}},
    {"RADIOBUTTON", Layout::kText, "BUTTON", {"BS_RADIOBUTTON", "WS_TABSTOP"}},
    {"AUTORADIOBUTTON", Layout::kText, "BUTTON", {"BS_AUTORADIOBUTTON", "WS_TABSTOP"}},
    {"GROUPBOX", Layout::kText, "BUTTON", {"BS_GROUPBOX"}},
    {"EDITTEXT", Layout::kNoText, "EDIT", {"ES_LEFT", "WS_BORDER", "WS_TABSTOP"}},
    {"COMBOBOX", Layout::kNoText, "COMBOBOX", {"CBS_SIMPLE", "WS_TABSTOP"}},
    {"LISTBOX", Layout::kNoText, "LISTBOX", {"LBS_NOTIFY", "WS_BORDER"}},
    {"SCROLLBAR", Layout::kNoText, "SCROLLBAR", {"SBS_HORZ"}},
    {"ICON", Layout::kIcon, "STATIC", {"SS_ICON"}},
};

uint32_t ChildBase() { return Named({"WS_CHILD", "WS_VISIBLE"}); }

// A control title: a quoted text, a bare name (an icon's resource name), or
// an ordinal.
NameOrOrdinal ReadTitle(TokenCursor& cursor) {
  const Token& token = cursor.Peek();
  if (token.kind == TokenKind::kString || (token.kind == TokenKind::kIdentifier && !LookupConstant(token.text))) {
    return NameOrOrdinal::Text(cursor.Next().text);
  }
  return NameOrOrdinal::Ordinal(ReadWord(cursor, "title ordinal"));
}

NameOrOrdinal ReadClass(TokenCursor& cursor) {
  const Token& token = cursor.Peek();
  if (token.kind == TokenKind::kString || (token.kind == TokenKind::kIdentifier && !LookupConstant(token.text))) {
    const std::string name = cursor.Next().text;
    // An empty text would be written as a lone zero, which stands for no class.
    if (name.empty()) cursor.Fail("empty class name");
    // Predefined classes are stored by ordinal even when quoted: "Button" becomes 0x80, while an
    // unknown name gets 0 here and stays a text.
    const uint16_t ordinal = PredefinedClassOrdinal(name);
    return ordinal ? NameOrOrdinal::Ordinal(ordinal) : NameOrOrdinal::Text(name);
  }
  return NameOrOrdinal::Ordinal(ReadWord(cursor, "class ordinal"));
}

void ReadRectangle(TokenCursor& cursor, DialogControl& control, bool sizeOptional) {
  control.x = ReadShort(cursor, "x");
  cursor.ExpectComma();
  control.y = ReadShort(cursor, "y");
  // Without a comma after y the size stays 0 by 0. A comma commits to both width and height, so an
  // ICON can give a style only after its size.
  if (sizeOptional && !cursor.IsPunct(",")) return;
  cursor.ExpectComma();
  control.cx = ReadShort(cursor, "width");
  cursor.ExpectComma();
  control.cy = ReadShort(cursor, "height");
}

// The optional tail ", exstyle [, help id]" (help ids in DIALOGEX only).
void ReadExtendedTail(TokenCursor& cursor, DialogControl& control, bool extended) {
  if (!cursor.TakePunct(",")) return;
  control.exStyle = ReadStyle(cursor, 0);
  if (extended && cursor.TakePunct(",")) control.helpId = ReadNumber(cursor);
}

DialogControl ReadShortForm(TokenCursor& cursor, const ControlForm& form, bool extended) {
  DialogControl control;
  control.windowClass = NameOrOrdinal::Ordinal(PredefinedClassOrdinal(std::string(form.windowClass)));
  // The defaults are the base for the script's own style further on, so NOT WS_TABSTOP there takes
  // the tab stop off a PUSHBUTTON while its other bits stay.
  control.style = ChildBase() | Named(form.defaults);
  if (form.layout != Layout::kNoText) {
    control.title = ReadTitle(cursor);
    cursor.ExpectComma();
  }
  control.id = ReadNumber(cursor);
  cursor.ExpectComma();
  ReadRectangle(cursor, control, form.layout == Layout::kIcon);
  if (cursor.TakePunct(",")) {
    control.style = ReadStyle(cursor, control.style);
    ReadExtendedTail(cursor, control, extended);
  }
  return control;
}

// CONTROL text, id, class, style, x, y, cx, cy [, exstyle [, help id]]
DialogControl ReadControl(TokenCursor& cursor, bool extended) {
  DialogControl control;
  control.title = ReadTitle(cursor);
  cursor.ExpectComma();
  control.id = ReadNumber(cursor);
  cursor.ExpectComma();
  control.windowClass = ReadClass(cursor);
  cursor.ExpectComma();
  control.style = ReadStyle(cursor, ChildBase());
  cursor.ExpectComma();
  ReadRectangle(cursor, control, false);
  ReadExtendedTail(cursor, control, extended);
  return control;
}

void ReadOptions(TokenCursor& cursor, ParsedDialog& parsed, bool extended) {
  DialogTemplate& dialog = parsed.dialog;
  bool styleGiven = false, hasFont = false;
  // Options come in any order, and a repeated STYLE replaces the earlier one. At the end of the
  // tokens no branch matches, so the loop ends in Fail rather than spinning.
  while (!cursor.IsKeyword("BEGIN") && !cursor.IsPunct("{")) {
    if (cursor.TakeKeyword("STYLE")) {
      dialog.style = ReadStyle(cursor, 0);
      styleGiven = true;
    } else if (cursor.TakeKeyword("EXSTYLE")) {
      dialog.exStyle = ReadStyle(cursor, 0);
    } else if (cursor.TakeKeyword("CAPTION")) {
      dialog.caption = cursor.ExpectString("the caption");
    } else if (cursor.TakeKeyword("FONT")) {
      hasFont = true;
      dialog.pointSize = ReadWord(cursor, "point size");
      cursor.ExpectComma();
      dialog.face = cursor.ExpectString("the font name");
      // Weight, italic and character set can only be left off from the right, since each is looked
      // for after the comma that follows the one before; charset then keeps its default of 1.
      if (extended && cursor.TakePunct(",")) {
        dialog.weight = ReadWord(cursor, "font weight");
        if (cursor.TakePunct(",")) dialog.italic = ReadWord(cursor, "italic flag") != 0;
        if (cursor.TakePunct(",")) {
          const uint16_t charset = ReadWord(cursor, "character set");
          if (charset > 0xFF) cursor.Fail("character set out of range");
          dialog.charset = static_cast<uint8_t>(charset);
        }
      }
    } else if (cursor.TakeKeyword("CLASS")) {
      dialog.windowClass = ReadClass(cursor);
    } else if (cursor.TakeKeyword("MENU")) {
      const zefwin::ResourceName menu = ReadResourceName(cursor);
      dialog.menu = menu.id ? NameOrOrdinal::Ordinal(menu.id) : NameOrOrdinal::Text(menu.text);
    } else if (cursor.TakeKeyword("LANGUAGE")) {
      parsed.language = ReadLanguage(cursor);
    } else if (cursor.TakeKeyword("CHARACTERISTICS") || cursor.TakeKeyword("VERSION")) {
      ReadNumber(cursor);
    } else if (!TakeMemoryFlag(cursor)) {
      cursor.Fail("unknown dialog statement");
    }
  }
  // Decided after the loop because STYLE and CAPTION may come in either order. A given STYLE is
  // taken as it stands, with no WS_CAPTION added.
  if (!styleGiven) {
    dialog.style = Named({"WS_POPUP", "WS_BORDER", "WS_SYSMENU"});
    if (!dialog.caption.empty()) dialog.style |= Named({"WS_CAPTION"});
  }
  // Set last, since a STYLE after FONT would overwrite the bit, and without it WriteDialogTemplate
  // leaves the font fields out.
  if (hasFont) dialog.style |= kDialogSetFont;
}

}  // namespace

ParsedDialog ParseDialog(TokenCursor& cursor, bool extended) {
  ParsedDialog parsed;
  DialogTemplate& dialog = parsed.dialog;
  while (TakeMemoryFlag(cursor)) {
  }
  dialog.x = ReadShort(cursor, "x");
  cursor.ExpectComma();
  dialog.y = ReadShort(cursor, "y");
  cursor.ExpectComma();
  dialog.cx = ReadShort(cursor, "width");
  cursor.ExpectComma();
  dialog.cy = ReadShort(cursor, "height");
  if (extended && cursor.TakePunct(",")) dialog.helpId = ReadNumber(cursor);
  ReadOptions(cursor, parsed, extended);
  cursor.ExpectBegin();
  while (!cursor.TakeEnd()) {
    if (cursor.AtEnd()) cursor.Fail("expected END");
    // The template stores the count in 16 bits, so 65535 controls is the most it can hold.
    if (dialog.controls.size() == 0xFFFF) cursor.Fail("too many controls");
    if (cursor.TakeKeyword("CONTROL")) {
      dialog.controls.push_back(ReadControl(cursor, extended));
      continue;
    }
    const ControlForm* form = nullptr;
    // IsKeyword leaves the cursor in place, so an unknown control is reported at its own keyword;
    // Next steps over it once a form is found.
    for (const ControlForm& candidate : kForms) {
      if (cursor.IsKeyword(candidate.keyword)) form = &candidate;
    }
    if (!form) cursor.Fail("unknown control");
    cursor.Next();
    dialog.controls.push_back(ReadShortForm(cursor, *form, extended));
  }
  return parsed;
}

}  // namespace zefrc
