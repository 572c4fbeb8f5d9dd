// A started test device whose dialogs are the test program's templates and
// hooks, and a user who presses the dialog's buttons.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_hooks.h"
#include "framework/sdktext.h"
#include "preset_device.h"
#include "support/temp_root.h"
#include "win32/module.h"
#include "winui/winui.h"

namespace zeftest {

// The settings dialogs show what the test names.
class RunnerDevice : public PresetDevice {
 public:
  WindowTags windows{*this};
  std::string pages = "HOOKED";
  uint8_t sheet = 0;
  uint32_t pageFlags = 0;  // added to the request's flags
  std::vector<uint32_t> askedFlags;
  void GetDialogPages(long, char* out, uint8_t* isSheet, uint32_t* flags) override {
    askedFlags.push_back(*flags);
    CopyStringBounded(out, pages.c_str(), SDK_DIALOG_PAGES_SIZE);
    *isSheet = sheet;
    *flags |= pageFlags;
  }
};

class DialogTest : public RootTest {
 protected:
  DialogTest() {
    SDKDriverBaseC::SetInstance(GetModuleHandleA(nullptr));
    StartDriver(device_);
    ClearHooks();
  }
  ~DialogTest() override {
    zefwin::SetDialogUser(nullptr);
    zefwin::ReleaseAllKeys();
    zefwin::TakeMessageBoxCalls();
    ClearHooks();
    SDKDriverBaseC::SetInstance(nullptr);
  }

  // Plays the user of every modal dialog from now on; `dialogs` collects
  // the windows it saw.
  void User(std::function<void(HWND)> act) {
    zefwin::SetDialogUser([this, act](HWND dialog) {
      dialogs.push_back(dialog);
      act(dialog);
    });
  }
  static void Press(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  static std::string Caption(HWND window) {
    char text[128] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
  }

  RunnerDevice device_;
  std::vector<HWND> dialogs;
};

}  // namespace zeftest
