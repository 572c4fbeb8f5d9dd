// A dialog holding list boxes and combo boxes, made from its template, whose
// procedure writes down the notifications its controls send.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_ids.h"
#include "winui/winui.h"

namespace zeftest {

struct Notification {
  int id;
  int code;
  bool operator==(const Notification&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Notification& notification) {
  return out << "{" << notification.id << ", " << notification.code << "}";
}

class ListDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    notifications_ = &heard_;
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_LISTS), nullptr, Procedure, 0);
    ASSERT_NE(dialog_, nullptr);
    Take();  // the focus the dialog gave its first control
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    notifications_ = nullptr;
  }

  HWND Item(int id) const { return GetDlgItem(dialog_, id); }

  LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendDlgItemMessageA(dialog_, id, message, wParam, lParam);
  }
  LRESULT Send(int id, UINT message, WPARAM wParam, const char* text) const {
    return Send(id, message, wParam, reinterpret_cast<LPARAM>(text));
  }

  // Fills a control with `texts` through its add message.
  void Fill(int id, UINT add, const std::vector<std::string>& texts) const {
    for (const std::string& text : texts) ASSERT_GE(Send(id, add, 0, text.c_str()), 0);
  }

  static std::string WindowText(HWND window) {
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }

  std::vector<Notification> Take() { return std::exchange(heard_, {}); }

  static INT_PTR CALLBACK Procedure(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && notifications_) {
      notifications_->push_back({LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))});
    }
    return message == WM_INITDIALOG;
  }

  static inline std::vector<Notification>* notifications_ = nullptr;
  std::vector<Notification> heard_;
  HWND dialog_ = nullptr;
};

}  // namespace zeftest
