// What the driver asks of the user interface's open-file dialog: the filters
// (a description and a pattern each, the descriptions already translated),
// the filter shown first, the dialog's flags and the size of the buffer that
// receives the choice. The dialog itself belongs to the user interface; the
// driver reaches it through SDKDriverBaseC::RunOpenFileDialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/types.h"

// Flags of the open-file dialog that the driver uses.
constexpr uint32_t SDK_OFN_HIDEREADONLY = 0x00000004;
constexpr uint32_t SDK_OFN_ALLOWMULTISELECT = 0x00000200;
constexpr uint32_t SDK_OFN_PATHMUSTEXIST = 0x00000800;
constexpr uint32_t SDK_OFN_FILEMUSTEXIST = 0x00001000;
constexpr uint32_t SDK_OFN_EXPLORER = 0x00080000;

struct SDKFileFilterC {
  std::string description;
  std::string pattern;
};

struct SDKOpenFileRequestC {
  HWND owner = nullptr;
  std::vector<SDKFileFilterC> filters;
  uint32_t filterIndex = 1;
  uint32_t flags = 0;
  // The choice never holds more than this many bytes, its end included.
  uint32_t bufferSize = 0;
};
