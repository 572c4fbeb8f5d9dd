// The DIALOG and DIALOGEX statements: the dialog's position and size, its
// option statements (STYLE, EXSTYLE, CAPTION, FONT, CLASS, MENU, LANGUAGE)
// and its controls, CONTROL and the short forms. Both are written as
// extended templates.
//
// Styles: a dialog without STYLE gets WS_POPUP | WS_BORDER | WS_SYSMENU,
// and WS_CAPTION with a CAPTION; FONT adds DS_SETFONT. Every control starts
// from WS_CHILD | WS_VISIBLE plus the defaults of its short form, and its
// style expression adds bits or, with NOT, takes them away.
#pragma once

#include <cstdint>
#include <optional>

#include "rc/cursor.h"
#include "rc/dialog_template.h"

namespace zefrc {

struct ParsedDialog {
  DialogTemplate dialog;
  std::optional<uint16_t> language;  // from a LANGUAGE option
};

// Reads the statement after its DIALOG or DIALOGEX keyword.
ParsedDialog ParseDialog(TokenCursor& cursor, bool extended);

}  // namespace zefrc
