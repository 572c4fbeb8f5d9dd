// Until the module has windows of its own, a box is written to the standard
// error stream as "caption: text" and answered with its OK button, as a
// program without a display answers a box.
#include "ui/sdkmsgbox.h"

#include <cstdio>

long SDKShowMessageBox(HWND, const char* text, const char* caption, UINT) {
  fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  return SDK_ID_OK;
}
