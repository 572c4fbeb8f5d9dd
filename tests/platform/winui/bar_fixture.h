// A dialog holding two scroll bars and a trackbar, made from its template,
// whose procedure writes down the scroll messages it gets.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "dialogs/dialog_ids.h"
#include "winui/winui.h"

namespace zeftest {

struct Scroll {
  UINT message;
  int request;
  int position;
  HWND from;
  bool operator==(const Scroll&) const = default;
};

inline std::vector<Scroll> gScrolls;
inline INT_PTR CALLBACK Bars(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    gScrolls.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
  }
  return message == WM_INITDIALOG;
}

class BarDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gScrolls.clear();
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_BARS), nullptr, Bars, 0);
    ASSERT_NE(dialog_, nullptr);
    bar_ = GetDlgItem(dialog_, IDC_HBAR);
  }
  void TearDown() override { DestroyWindow(dialog_); }

  SCROLLINFO Info() const {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, -9, -9, 99, -9, -9};
    EXPECT_TRUE(GetScrollInfo(bar_, SB_CTL, &info));
    return info;
  }

  HWND dialog_ = nullptr;
  HWND bar_ = nullptr;
};

}  // namespace zeftest
