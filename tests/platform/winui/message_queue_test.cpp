// The thread message queues: posting to a thread, peeking with and without
// taking, the filters, one queue per thread that lives as long as its
// thread, the bound of a queue, and the pump's TranslateMessage and
// DispatchMessageA.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "win32/clock.h"
#include "win32/error.h"
#include "win32/sync.h"
#include "win32/thread.h"
#include "winui/keyboard.h"
#include "winui/message.h"

namespace {

// Checks the calls that post, peek, translate and dispatch, mostly on the queue of the thread that
// runs the test. That queue outlives a single test, so the MessageQueueTest fixture empties it
// before and after each one. Tests fill it with PostToSelf or TranslateMessage, take one message
// with a peek under test, and let TakeAll show what was left and in which order. Where a second
// thread takes part, Signal fixes the order of the steps, because a peek does not wait for a
// message to arrive.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
// A made-up handle with no window behind it. It serves as a filter that matches no thread message,
// as the target of key messages, and as a bad handle to dispatch to.
const HWND kSomeWindow = reinterpret_cast<HWND>(0x1234);

// One thread tells another that something happened; what it wrote before
// is seen after the wait.
class Signal {
 public:
  // The event is manual-reset and starts unset, so a Set that comes before the Wait is not lost
  // and the Wait then returns at once.
  Signal() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Signal() { CloseHandle(event_); }
  void Set() { SetEvent(event_); }
  void Wait() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

class MessageQueueTest : public ::testing::Test {
 protected:
  // An earlier test on the same thread may have left messages, and these would come out ahead of
  // the ones a test posts.
  MessageQueueTest() { Drain(); }
  ~MessageQueueTest() override {
    Drain();
    // Keys put down with SetKeyDown would otherwise still count as held in the next test and
    // change its characters.
    zefwin::ReleaseAllKeys();
  }

  static void Drain() {
    MSG message;
    // Null window and a 0 to 0 range mean no filter, so the loop ends only when the queue is
    // empty.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  static void PostToSelf(UINT number, WPARAM wParam = 0, LPARAM lParam = 0) {
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), number, wParam, lParam));
  }
  // The numbers of the messages in the queue, taking them all.
  static std::vector<UINT> TakeAll() {
    std::vector<UINT> numbers;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) numbers.push_back(message.message);
    return numbers;
  }
};

TEST_F(MessageQueueTest, APostedMessageWaitsUntilItIsTakenAndMessagesComeInOrder) {
  // The virtual clock is set before posting so that the time stamped on the message is a known
  // number, 5000.
  zefwin::ScopedVirtualClock clock(5000);
  PostToSelf(WM_USER + 1, 11, -7);
  PostToSelf(WM_USER + 2, 22, 8);
  MSG message{};
  // Two looks are needed: if the first had removed the message, the second would show WM_USER + 2.
  for (int look = 0; look < 2; ++look) {
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 1) << "looking leaves it first in the queue";
  }
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(message.wParam, 11u);
  EXPECT_EQ(message.lParam, -7);
  EXPECT_EQ(message.time, 5000u) << "the tick count when it was posted";
  EXPECT_EQ(message.pt.x, 0);
  EXPECT_EQ(message.pt.y, 0);
  // PM_NOYIELD is added to show that it does not get in the way of the removal.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD));
  EXPECT_EQ(message.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 2);
  EXPECT_EQ(message.wParam, 22u);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "an empty queue answers at once";
}

TEST_F(MessageQueueTest, AFilteredPeekTakesTheFirstMatchAndLeavesTheRestInOrder) {
  struct Case {
    const char* what;
    HWND window;
    UINT first;
    UINT last;
    bool found;
    // Read only when `found` is true; the rows without a match put 0 here.
    UINT taken;
    std::vector<UINT> left;
  } cases[] = {
      {"every message", nullptr, 0, 0, true, WM_USER, {WM_USER + 5, WM_APP, WM_USER + 6}},
      {"a range", nullptr, WM_USER + 5, WM_USER + 9, true, WM_USER + 5, {WM_USER, WM_APP, WM_USER + 6}},
      {"a single number", nullptr, WM_APP, WM_APP, true, WM_APP, {WM_USER, WM_USER + 5, WM_USER + 6}},
      {"a range with nothing in it", nullptr, WM_USER + 1, WM_USER + 4, false, 0,
       {WM_USER, WM_USER + 5, WM_APP, WM_USER + 6}},
      {"the thread's own messages", kThreadOnly, WM_USER + 6, WM_USER + 6, true, WM_USER + 6,
       {WM_USER, WM_USER + 5, WM_APP}},
      {"a window's messages", kSomeWindow, 0, 0, false, 0, {WM_USER, WM_USER + 5, WM_APP, WM_USER + 6}},
  };
  for (const Case& c : cases) {
    // The same four messages are posted for each case. The range from WM_USER + 5 to WM_USER + 9
    // matches the second and the fourth, yet one peek takes only the second. They carry no window,
    // so the filter for a window finds none of them.
    for (const UINT number : {WM_USER, WM_USER + 5, WM_APP, WM_USER + 6}) PostToSelf(number);
    MSG message{};
    EXPECT_EQ(PeekMessageA(&message, c.window, c.first, c.last, PM_REMOVE) != FALSE, c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(message.message, c.taken) << c.what;
    }
    // Besides checking the rest, this empties the queue, which the next case relies on.
    EXPECT_EQ(TakeAll(), c.left) << c.what;
  }
}

TEST_F(MessageQueueTest, EachThreadHasItsOwnQueue) {
  Signal ready;
  Signal posted;
  DWORD otherId = 0;
  std::vector<UINT> seenThere;
  std::thread other([&] {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    otherId = GetCurrentThreadId();
    // Set only after the peek has made the queue and the id is written; the main thread needs both
    // before it can post.
    ready.Set();
    // Without this wait TakeAll could run before the post and return nothing.
    posted.Wait();
    seenThere = TakeAll();
  });
  ready.Wait();
  EXPECT_TRUE(PostThreadMessageA(otherId, WM_USER + 1, 0, 0));
  // A different number goes to the own queue, so a message that landed in the wrong queue would
  // show up in one of the two lists.
  PostToSelf(WM_USER + 2);
  posted.Set();
  other.join();
  EXPECT_EQ(seenThere, std::vector<UINT>{WM_USER + 1});
  EXPECT_EQ(TakeAll(), std::vector<UINT>{WM_USER + 2});
}

TEST_F(MessageQueueTest, APostNeedsAThreadThatHasAQueue) {
  // A thread that never used a message call has no queue, nor has one that ended.
  Signal started;
  Signal done;
  DWORD quietThread = 0;
  std::thread quiet([&] {
    quietThread = GetCurrentThreadId();
    started.Set();
    // Keeps the thread alive during the posts, so that its refusal comes from the missing queue
    // and not from its end.
    done.Wait();
  });
  started.Wait();
  DWORD endedThread = 0;
  std::thread([&] {
    MSG message;
    // This thread does make a queue; the join below then ends the thread, and the queue must be
    // gone with it.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    endedThread = GetCurrentThreadId();
  }).join();
  // The last two ids stand for no thread at all. The error is reset in each round so that a
  // leftover from the round before cannot satisfy the check.
  for (const DWORD thread : {quietThread, endedThread, DWORD{0}, DWORD{0xFFFFFFF0}}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PostThreadMessageA(thread, WM_USER, 0, 0)) << thread;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID)) << thread;
  }
  done.Set();
  quiet.join();
}

TEST_F(MessageQueueTest, AFullQueueRefusesPostsUntilAMessageIsTaken) {
  int accepted = 0;
  // The count goes up after each accepted post, so the post refused at 10000 leaves it at exactly
  // that. The second condition ends the loop at 10001 if no bound exists, and the check then fails
  // instead of hanging.
  while (PostThreadMessageA(GetCurrentThreadId(), WM_USER, static_cast<WPARAM>(accepted), 0) && accepted <= 10000)
    ++accepted;
  EXPECT_EQ(accepted, 10000);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 0u) << "the first posted is the first taken";
  // One removal has made room for exactly this one post.
  EXPECT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 1, 0, 0));
}

TEST_F(MessageQueueTest, PeekWithoutARecordIsRefused) {
  PostToSelf(WM_USER);
  SetLastError(ERROR_SUCCESS);
  // The message must stay queued: with no record to copy it into, removing it would lose it.
  EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(TakeAll(), std::vector<UINT>{WM_USER}) << "nothing was taken";
}

struct TranslateCase {
  const char* what;
  UINT message;
  WPARAM key;
  // Virtual keys put down before the message is translated; the fixture releases them afterwards.
  std::vector<int> held;
  // Tells whether the message was a key message, not whether a character came of it: the down
  // arrow answers TRUE and posts nothing.
  BOOL answer;
  UINT posted;  // WM_NULL: nothing
  WPARAM character;
};

class TranslateMessageTest : public MessageQueueTest, public ::testing::WithParamInterface<TranslateCase> {};

TEST_P(TranslateMessageTest, AKeyGoingDownPostsItsCharacterForTheSameWindow) {
  const TranslateCase& c = GetParam();
  for (const int key : c.held) zefwin::SetKeyDown(key, true);
  // The value only has to arrive unchanged in the posted message's lParam.
  const LPARAM keyData = 0x001E0001;
  const MSG key{kSomeWindow, c.message, c.key, keyData, 0, {0, 0}};
  EXPECT_EQ(TranslateMessage(&key), c.answer) << c.what;
  MSG posted{};
  // A case without a character ends here, after making sure that the queue stayed empty.
  if (c.posted == WM_NULL) {
    EXPECT_FALSE(PeekMessageA(&posted, nullptr, 0, 0, PM_REMOVE)) << c.what;
    return;
  }
  ASSERT_TRUE(PeekMessageA(&posted, nullptr, 0, 0, PM_REMOVE)) << c.what;
  EXPECT_EQ(posted.message, c.posted) << c.what;
  EXPECT_EQ(posted.wParam, c.character) << c.what;
  EXPECT_EQ(posted.hwnd, kSomeWindow) << c.what;
  EXPECT_EQ(posted.lParam, keyData) << c.what;
}

// The key is the upper-case letter in either case, and Shift decides between 'a' and 'A'. Control
// turns a letter into its place in the alphabet, so 'C' gives 3, while a digit with Control gives
// nothing. With Alt the key arrives as WM_SYSKEYDOWN and its character leaves as WM_SYSCHAR.
INSTANTIATE_TEST_SUITE_P(
    Keys, TranslateMessageTest,
    ::testing::Values(TranslateCase{"a letter", WM_KEYDOWN, 'A', {}, TRUE, WM_CHAR, 'a'},
                      TranslateCase{"a letter with Shift", WM_KEYDOWN, 'Q', {VK_SHIFT}, TRUE, WM_CHAR, 'Q'},
                      TranslateCase{"a letter with Control", WM_KEYDOWN, 'C', {VK_CONTROL}, TRUE, WM_CHAR, 3},
                      TranslateCase{"a letter with Alt", WM_SYSKEYDOWN, 'F', {VK_MENU}, TRUE, WM_SYSCHAR, 'f'},
                      TranslateCase{"a digit", WM_KEYDOWN, '7', {}, TRUE, WM_CHAR, '7'},
                      TranslateCase{"a digit with Shift", WM_KEYDOWN, '1', {VK_SHIFT}, TRUE, WM_CHAR, '!'},
                      TranslateCase{"a digit with Control", WM_KEYDOWN, '1', {VK_CONTROL}, TRUE, WM_NULL, 0},
                      TranslateCase{"tab", WM_KEYDOWN, VK_TAB, {}, TRUE, WM_CHAR, '\t'},
                      TranslateCase{"return", WM_KEYDOWN, VK_RETURN, {}, TRUE, WM_CHAR, '\r'},
                      TranslateCase{"escape", WM_KEYDOWN, VK_ESCAPE, {}, TRUE, WM_CHAR, 0x1B},
                      TranslateCase{"space", WM_KEYDOWN, VK_SPACE, {}, TRUE, WM_CHAR, ' '},
                      TranslateCase{"a key without a character", WM_KEYDOWN, VK_DOWN, {}, TRUE, WM_NULL, 0},
                      TranslateCase{"a key going up", WM_KEYUP, 'A', {}, TRUE, WM_NULL, 0},
                      TranslateCase{"a system key going up", WM_SYSKEYUP, 'A', {}, TRUE, WM_NULL, 0},
                      TranslateCase{"a character already", WM_CHAR, 'a', {}, FALSE, WM_NULL, 0},
                      TranslateCase{"no key message", WM_USER, 'A', {}, FALSE, WM_NULL, 0}));

TEST_F(MessageQueueTest, DispatchingCallsNothingWhileThereAreNoWindows) {
  const MSG forThread{nullptr, WM_USER, 1, 2, 0, {0, 0}};
  const MSG forWindow{kSomeWindow, WM_USER, 1, 2, 0, {0, 0}};
  struct Case {
    const MSG* message;
    // ERROR_SUCCESS means that the last error is left as it was set before the call; only the
    // unknown window handle reports one.
    DWORD error;
  } cases[] = {{&forThread, ERROR_SUCCESS}, {&forWindow, ERROR_INVALID_WINDOW_HANDLE}, {nullptr, ERROR_SUCCESS}};
  for (const Case& c : cases) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(DispatchMessageA(c.message), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(TakeAll().empty()) << "dispatching queues nothing";
}

}  // namespace
