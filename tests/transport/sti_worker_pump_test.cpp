// The worker thread keeps its messages flowing: whatever was posted to it
// is taken, translated and dispatched before the next call runs.
#include <gtest/gtest.h>

#include <memory>

#include "transport/stiworkerthread.h"
#include "win32/thread.h"
#include "winui/keyboard.h"
#include "winui/message.h"

namespace zeftest {
namespace {

struct PostedCase {
  const char* what;
  UINT message;
  WPARAM wParam;
};
void PrintTo(const PostedCase& c, std::ostream* out) { *out << c.what; }

// The worker lives on the heap (see StiWorkerThreadTest).
class StiWorkerPumpTest : public ::testing::TestWithParam<PostedCase> {
 protected:
  std::unique_ptr<StiWorkerThread> worker_ = std::make_unique<StiWorkerThread>();
};

TEST_P(StiWorkerPumpTest, MessagesPostedToTheWorkerAreGoneBeforeItsNextCall) {
  DWORD workerId = 0;
  worker_->Run([&] { workerId = GetCurrentThreadId(); });
  // Only the pump gives the worker a queue to post to.
  ASSERT_TRUE(PostThreadMessageA(workerId, GetParam().message, GetParam().wParam, 0)) << GetParam().what;
  ASSERT_TRUE(PostThreadMessageA(workerId, WM_USER + 9, 0, 0));
  BOOL left = TRUE;
  worker_->Run([&] {
    MSG message;
    left = PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  });
  EXPECT_FALSE(left) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Messages, StiWorkerPumpTest,
                         ::testing::Values(PostedCase{"a message of its own", WM_USER + 1, 0},
                                           PostedCase{"a key whose character is posted in turn", WM_KEYDOWN, 'A'},
                                           PostedCase{"a message for the application", WM_APP, 7}));

}  // namespace
}  // namespace zeftest
