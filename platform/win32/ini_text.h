// The line structure shared by the profile files and the registry file:
// splitting a text into lines and joining it again, so that a file keeps its
// line ends and its byte-order mark when it is rewritten.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

namespace zefwin {

struct IniText {
  bool bom = false;             // the file started with a UTF-8 byte-order mark
  std::string ending = "\r\n";  // the file's first line end; new files get CR LF
  std::vector<std::string> lines;  // without their line ends or trailing CRs

  // Lines end at LF; a CR before it, or any run of CRs at a line's end, goes
  // with the line end. A last line without a line end is a line.
  ZEFWIN_EXPORT static IniText Split(std::string_view text);
  // Every line, the last one too, followed by `ending`.
  ZEFWIN_EXPORT std::string Join() const;
};

// A line without the CRs at its end, which belong to the line end.
ZEFWIN_EXPORT std::string_view WithoutLineEnd(std::string_view line);
// Blanks around names and values: spaces, tabs and stray CRs.
ZEFWIN_EXPORT std::string_view TrimBlanks(std::string_view text);
// Names compare without regard to ASCII case, as the profile and registry do.
ZEFWIN_EXPORT bool EqualNoCase(std::string_view a, std::string_view b);
// The ASCII lower-case form of a name, to find names in a set.
ZEFWIN_EXPORT std::string LowerCase(std::string_view text);

}  // namespace zefwin
