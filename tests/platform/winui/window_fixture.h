// A window class that writes down the messages its windows get, for the
// window tests: each test registers it afresh and destroys what it made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "winui/winui.h"

namespace zeftest {

// Gives window tests a class whose procedure notes the window and number of a message, then lets
// DefWindowProcA handle it. The procedure is static and reaches the running test's vector through
// log_, which SetUp points there before it registers the class. Make creates windows and remembers
// them, Take filters and empties the log, and TearDown destroys what is left, because a class with
// windows cannot be unregistered.
struct LoggedMessage {
  HWND window;
  UINT message;
  bool operator==(const LoggedMessage&) const = default;
};

class WindowTest : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "ZefTestWindow";

  void SetUp() override {
    log_ = &messages_;
    WNDCLASSA info{};
    info.lpfnWndProc = Procedure;
    // Room for two LONGs, at offsets 0 and 4.
    info.cbWndExtra = 8;
    info.hInstance = Instance();
    info.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&info), 0);
  }
  void TearDown() override {
    for (HWND window : made_) {
      // A test may have destroyed it already, directly or along with its parent.
      if (IsWindow(window)) DestroyWindow(window);
    }
    EXPECT_TRUE(UnregisterClassA(kClass, Instance()));
    log_ = nullptr;
  }

  static HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(0x5000); }

  HWND Make(HWND parent = nullptr, DWORD style = WS_CHILD | WS_VISIBLE, int id = 0, const char* text = "") {
    // Without a parent the default style shrinks to WS_VISIBLE, which makes a top-level window.
    if (!parent) style &= ~WS_CHILD;
    const HWND window = CreateWindowExA(0, kClass, text, style, 1, 2, 30, 40, parent,
                                        reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), Instance(), nullptr);
    EXPECT_NE(window, nullptr);
    made_.push_back(window);
    return window;
  }

  // The messages logged since the last call that are among `wanted`.
  std::vector<LoggedMessage> Take(const std::vector<UINT>& wanted) {
    std::vector<LoggedMessage> kept;
    for (const LoggedMessage& logged : messages_) {
      for (UINT message : wanted) {
        // Messages not wanted are dropped too, so Take({}) simply empties the log.
        if (logged.message == message) kept.push_back(logged);
      }
    }
    messages_.clear();
    return kept;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (log_) log_->push_back({window, message});
    return DefWindowProcA(window, message, wParam, lParam);
  }

  static inline std::vector<LoggedMessage>* log_ = nullptr;
  std::vector<LoggedMessage> messages_;
  std::vector<HWND> made_;
};

}  // namespace zeftest
