// The lock that filters share: while one filter holds it from a window's
// first data to the window's end, no other filter gets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "filter_test_support.h"
#include "include/newfilt.h"

namespace {

using namespace zeftest::filtertest;

// Counts how many filters are inside their locked stretch at once.
struct Inside {
  // Atomic because the two filters may change it from different threads.
  std::atomic<int> now{0};
  // The highest value that now has reached; 2 would mean both filters were inside together.
  std::atomic<int> most{0};
};

// Takes the lock at a window's first data message and gives it back at the window's done, so a
// window without data never touches it. holding_ keeps the second and third data messages from
// locking again.
class LockingFilter : public CFilter {
 public:
  LockingFilter(CLockManager& lock, Inside& inside) : lock_(lock), inside_(inside) {}

  long OnData(std::unique_ptr<SDKMsgDataBaseC> msg) override {
    if (!holding_) {
      lock_.Lock();
      holding_ = true;
      // Counted up only after the lock is taken, and counted down before it is given back; in any
      // other order the next holder could be counted while this one still was.
      const int now = ++inside_.now;
      int most = inside_.most;
      // Raises most to now without overwriting a larger value: a failed exchange reloads most, and
      // the loop ends once most is at least now.
      while (now > most && !inside_.most.compare_exchange_weak(most, now)) {
      }
    }
    return CFilter::OnData(std::move(msg));
  }

  long OnWindowDone(SDKMsgPtr msg) override {
    if (holding_) {
      --inside_.now;
      holding_ = false;
      lock_.Unlock();
    }
    return CFilter::OnWindowDone(std::move(msg));
  }

 private:
  CLockManager& lock_;
  Inside& inside_;
  bool holding_ = false;
};

// Three data messages a window make the lock span several calls of the filter.
Lines Windows(int count) {
  Lines lines;
  for (int w = 1; w <= count; ++w) {
    lines = lines + Lines{"start " + std::to_string(w), "data a", "data b", "data c", "done", "next page"};
  }
  return lines + Lines{"scan done"};
}

TEST(LockManager, TwoFiltersHoldingItWindowByWindowNeverHoldItTogether) {
  const Lines run = Windows(300);
  for (bool chained : {false, true}) {
    CLockManager lock;
    Inside inside;
    if (chained) {
      GroupRun group(FilterList(std::make_unique<LockingFilter>(lock, inside),
                                std::make_unique<LockingFilter>(lock, inside)));
      EXPECT_EQ(group.Run(run), run);
    } else {
      GroupRun first(FilterList(std::make_unique<LockingFilter>(lock, inside)));
      GroupRun second(FilterList(std::make_unique<LockingFilter>(lock, inside)));
      // Both groups are started before either gets input, so that their windows can overlap in
      // time.
      first.group.StartThread();
      second.group.StartThread();
      PutLines(first.input, run);
      PutLines(second.input, run);
      EXPECT_EQ(first.Finish(), run);
      EXPECT_EQ(second.Finish(), run);
    }
    // Exactly 1: 0 would mean that no filter ever counted itself in.
    EXPECT_EQ(inside.most, 1) << (chained ? "one after the other in a chain" : "side by side");
    EXPECT_EQ(inside.now, 0);
  }
}

}  // namespace
