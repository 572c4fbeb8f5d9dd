// Messages to windows: subclassing through GWL_WNDPROC, window data and
// properties, posting and dispatching, sends from other threads (answered
// on the window's thread, bounded when it never looks), and timers.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "support/run_thread.h"
#include "win32/clock.h"
#include "win32/sync.h"
#include "win32/thread.h"
#include "window_fixture.h"
#include "winui/winui.h"

namespace {

using zeftest::LoggedMessage;
using zeftest::WindowTest;

// Checks how messages reach a window procedure: through a subclass, by posting and dispatching, by
// sends across threads and from timers. kAsk is the tests' private message, and what answers it
// shows who handled it: Subclass adds 1000 to wParam, AnswerThread gives the id of the thread it
// runs on, and the fixture's procedure only logs it. Tests on one thread use WindowTest and its
// log; CrossThreadTest has its own class, since its windows may live on other threads.
constexpr UINT kAsk = WM_USER + 7;

WNDPROC gOriginal = nullptr;
std::vector<UINT> gSubclassSaw;
// Treats messages in three ways: kAsk is answered here and goes no further, WM_SETTEXT is handed
// on with another text, and the rest passes unchanged. What is handed on goes to gOriginal, so
// that must hold the replaced procedure by then.
LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gSubclassSaw.push_back(message);
  if (message == kAsk) return 1000 + static_cast<LRESULT>(wParam);
  if (message == WM_SETTEXT) lParam = reinterpret_cast<LPARAM>("replaced");
  return CallWindowProcA(gOriginal, window, message, wParam, lParam);
}

TEST_F(WindowTest, ASubclassSeesMessagesFirstAndHandsTheRestOn) {
  const HWND window = Make(nullptr, WS_POPUP, 0, "before");
  gSubclassSaw.clear();
  // The call returns the procedure it replaces, which the subclass needs for handing on.
  gOriginal = reinterpret_cast<WNDPROC>(SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(Subclass)));
  EXPECT_EQ(gOriginal, &WindowTest::Procedure);
  EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), reinterpret_cast<LONG>(Subclass));
  Take({});
  // 1000 + 5 can come from the subclass alone.
  EXPECT_EQ(SendMessageA(window, kAsk, 5, 0), 1005);
  EXPECT_TRUE(Take({kAsk}).empty()) << "what the subclass answers does not reach the class";
  SetWindowTextA(window, "typed");
  char text[16];
  GetWindowTextA(window, text, sizeof(text));
  EXPECT_STREQ(text, "replaced");
  EXPECT_EQ(Take({WM_SETTEXT}).size(), 1u) << "handed on to the class's procedure";
  // The list is exact: one entry for the send, one for setting the text and one for reading it.
  EXPECT_EQ(gSubclassSaw, (std::vector<UINT>{kAsk, WM_SETTEXT, WM_GETTEXT}));
  SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(gOriginal));
  SendMessageA(window, kAsk, 0, 0);
  EXPECT_EQ(Take({kAsk}).size(), 1u) << "put back, the class sees it again";
}

TEST_F(WindowTest, WindowDataHasItsIndicesAndTheClassesExtraBytes) {
  const HWND parent = Make(nullptr, WS_POPUP);
  const HWND window = Make(parent, WS_CHILD | WS_TABSTOP, 42);
  struct Case {
    int index;
    LONG value;
  };
  // Indices 0 and 4 are the two LONGs in the fixture's 8 extra bytes; the named indices reach the
  // window's own fields. The id changes from 42 to 43 here, which GetDlgItem must follow.
  const Case cases[] = {{GWL_USERDATA, 0x12345678}, {GWL_ID, 43}, {0, -5}, {4, 99}, {GWL_EXSTYLE, 0x200}};
  for (const Case& test : cases) {
    SetWindowLongA(window, test.index, test.value);
    EXPECT_EQ(GetWindowLongA(window, test.index), test.value) << "index " << test.index;
  }
  EXPECT_EQ(GetDlgItem(parent, 43), window) << "GWL_ID is the dialog id";
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(WS_CHILD | WS_TABSTOP));
  EXPECT_EQ(GetWindowLongA(window, GWL_HWNDPARENT), reinterpret_cast<LONG>(parent));
  // A LONG takes four bytes, so index 5 would end at byte 9 of 8 and index 8 starts past the end.
  // The negative one names no field.
  for (int outside : {5, 8, -3, 100}) {
    // Clears the code of the round before, so that the error seen comes from this call.
    SetLastError(0);
    EXPECT_EQ(SetWindowLongA(window, outside, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << "index " << outside;
  }
}

TEST_F(WindowTest, PropertiesAreFoundByNameWithoutRegardToCaseOrByAtom) {
  const HWND window = Make(nullptr, WS_POPUP);
  int data = 0, other = 0;
  ASSERT_TRUE(SetPropA(window, "ZefControl", &data));
  EXPECT_EQ(GetPropA(window, "zefcontrol"), &data);
  ASSERT_TRUE(SetPropA(window, "ZEFCONTROL", &other));
  EXPECT_EQ(GetPropA(window, "ZefControl"), &other) << "the same name is replaced";
  // A small integer in place of a text is a key of its own, apart from the named property.
  ASSERT_TRUE(SetPropA(window, MAKEINTATOM(7), &data));
  EXPECT_EQ(GetPropA(window, MAKEINTATOM(7)), &data);
  EXPECT_EQ(RemovePropA(window, "ZefControl"), &other);
  EXPECT_EQ(GetPropA(window, "ZefControl"), nullptr);
  EXPECT_EQ(RemovePropA(window, "ZefControl"), nullptr);
}

TEST_F(WindowTest, APostedMessageReachesTheWindowWhenDispatched) {
  const HWND window = Make(nullptr, WS_POPUP);
  Take({});
  ASSERT_TRUE(PostMessageA(window, kAsk, 1, 2));
  EXPECT_TRUE(Take({kAsk}).empty()) << "nothing happens before the queue is run";
  MSG message{};
  ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.hwnd, window);
  DispatchMessageA(&message);
  EXPECT_EQ(Take({kAsk}), (std::vector<LoggedMessage>{{window, kAsk}}));
  // Once the window is gone a post fails with an error, while a send just answers 0.
  DestroyWindow(window);
  EXPECT_FALSE(PostMessageA(window, kAsk, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessageA(window, kAsk, 0, 0), 0);
}

// A window of its own thread that answers kAsk with its thread's id.
LRESULT CALLBACK AnswerThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The id is taken inside the procedure, so the answer tells which thread ran it.
  if (message == kAsk) return static_cast<LRESULT>(GetCurrentThreadId());
  return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the answering class when it is not there yet and leaves it registered, so the tests
// can run in any order. There is no TearDown to remove it, because a test that leaves a window
// behind would make that fail.
class CrossThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA info{};
    info.lpfnWndProc = AnswerThread;
    info.lpszClassName = "ZefAnswerThread";
    WNDCLASSA existing{};
    // A window of an ended thread stays, and keeps the class from going.
    if (!GetClassInfoA(nullptr, info.lpszClassName, &existing)) {
      ASSERT_NE(RegisterClassA(&info), 0);
    }
  }
};

TEST_F(CrossThreadTest, ASendFromAnotherThreadRunsOnTheWindowsThreadWhenItLooks) {
  const HWND window = CreateWindowExA(0, "ZefAnswerThread", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                      nullptr);
  ASSERT_NE(window, nullptr);
  const DWORD windowThread = GetCurrentThreadId();
  // Written by the sender's thread and read by the test's.
  std::atomic<LRESULT> answer{0};
  char text[16] = {};
  auto sender = [&]() -> DWORD {
    answer = SendMessageA(window, kAsk, 0, 0);
    SetWindowTextA(window, "from afar");
    GetWindowTextA(window, text, sizeof(text));
    // Comes last because WM_QUIT ends the loop below, and both the send and the two text calls
    // need that loop to be answered.
    PostThreadMessageA(windowThread, WM_QUIT, 0, 0);
    return 0;
  };
  HANDLE thread = zeftest::RunThread(sender);
  MSG message{};
  // The body is empty on purpose: GetMessageA itself runs sends from other threads while it waits,
  // and it returns 0 on WM_QUIT.
  while (GetMessageA(&message, nullptr, 0, 0)) {
  }
  zeftest::JoinThreads({thread});
  EXPECT_EQ(answer.load(), static_cast<LRESULT>(GetCurrentThreadId()));
  EXPECT_STREQ(text, "from afar");
  DestroyWindow(window);
}

TEST_F(CrossThreadTest, ASendToAThreadThatNeverLooksEndsAfterItsBound) {
  zefwin::ScopedVirtualClock clock(0, true);
  HWND window = nullptr;
  HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto owner = [&]() -> DWORD {
    window = CreateWindowExA(0, "ZefAnswerThread", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetEvent(made);
    // Keeps the thread alive but deaf, so the send can end only by its bound.
    WaitForSingleObject(release, INFINITE);  // never looks at its queue
    DestroyWindow(window);
    return 0;
  };
  HANDLE thread = zeftest::RunThread(owner);
  // The window handle is written by the other thread, so it may be read only after this event is
  // set.
  WaitForSingleObject(made, INFINITE);
  const DWORD before = GetTickCount();
  SetLastError(0);
  EXPECT_EQ(SendMessageA(window, kAsk, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_GE(GetTickCount() - before, zefwin::kSendTimeoutMs);
  // Set after the send has ended; earlier, the owner could destroy the window and the send would
  // fail for another reason.
  SetEvent(release);
  zeftest::JoinThreads({thread});
  CloseHandle(made);
  CloseHandle(release);
}

TEST_F(CrossThreadTest, ASendToAThreadThatEndedAnswersAtOnce) {
  HWND window = nullptr;
  auto owner = [&]() -> DWORD {
    window = CreateWindowExA(0, "ZefAnswerThread", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    return 0;
  };
  HANDLE thread = zeftest::RunThread(owner);
  // Waits for the owner to end, so the send below meets a window whose thread is gone.
  zeftest::JoinThreads({thread});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageA(window, kAsk, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(window)) << "only its own thread may destroy it";
}

TEST_F(WindowTest, ATimerGivesWmTimerOnTheStandInsClockAndStopsWhenKilled) {
  zefwin::ScopedVirtualClock clock(1000);
  const HWND window = Make(nullptr, WS_POPUP);
  ASSERT_EQ(SetTimer(window, 9, 250, nullptr), 9u);
  MSG message{};
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "not yet due";
  // The clock moves by exactly the timer's 250 ms, which is already enough to make it due.
  zefwin::AdvanceVirtualClock(250);
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.wParam, 9u);
  Take({});
  DispatchMessageA(&message);
  EXPECT_EQ(Take({WM_TIMER}).size(), 1u);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "counting starts again";
  // 300 ms is past the next due time, but the timer is killed before anyone looks, so no message
  // may come.
  zefwin::AdvanceVirtualClock(300);
  EXPECT_TRUE(KillTimer(window, 9));
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(KillTimer(window, 9));
  SetTimer(window, 3, 10, nullptr);
  DestroyWindow(window);
  // Twice the 10 ms of timer 3, which would be due if it had outlived its window.
  zefwin::AdvanceVirtualClock(20);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "a destroyed window's timers go";
}

}  // namespace
