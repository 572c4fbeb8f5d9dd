// The worker thread: calls from any thread run on it, one at a time; a call
// made on it runs at once; what a call raises comes back to its caller.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/raised_code.h"
#include "transport/stiworkerthread.h"

namespace zeftest {
namespace {

// The worker lives in the fixture, on the heap: DRD loses track of a lock
// whose place on the stack a lock of another kind takes in a later test.
class StiWorkerThreadTest : public ::testing::Test {
 protected:
  StiWorkerThread worker_;
};

TEST_F(StiWorkerThreadTest, CallsFromSeveralThreadsRunOnTheWorkerOneAtATime) {
  StiWorkerThread& worker = worker_;
  constexpr int kCallers = 4;
  constexpr int kCalls = 25;
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  std::vector<std::thread::id> ranOn(kCallers * kCalls);
  std::vector<int> results(kCallers * kCalls, -1);
  std::vector<std::thread::id> callerIds(kCallers);
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      callerIds[c] = std::this_thread::get_id();
      for (int i = 0; i < kCalls; ++i) {
        const int slot = c * kCalls + i;
        worker.Run([&, slot] {
          mostAtOnce = std::max(mostAtOnce.load(), ++running);
          ranOn[slot] = std::this_thread::get_id();
          results[slot] = slot;
          --running;
        });
        EXPECT_FALSE(worker.IsCurrent());
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(mostAtOnce.load(), 1);
  for (int slot = 0; slot < kCallers * kCalls; ++slot) {
    EXPECT_EQ(results[slot], slot);
    EXPECT_EQ(ranOn[slot], ranOn[0]);
  }
  EXPECT_NE(ranOn[0], std::this_thread::get_id());
  for (const std::thread::id caller : callerIds) EXPECT_NE(ranOn[0], caller);
}

TEST_F(StiWorkerThreadTest, ACallMadeOnTheWorkerRunsAtOnce) {
  StiWorkerThread& worker = worker_;
  std::thread::id outer;
  std::thread::id inner;
  worker.Run([&] {
    outer = std::this_thread::get_id();
    EXPECT_TRUE(worker.IsCurrent());
    worker.Run([&] { inner = std::this_thread::get_id(); });
  });
  EXPECT_EQ(inner, outer);
}

struct FailureCase {
  const char* what;
  void (*call)();
  long code;
};

class StiWorkerFailureTest : public StiWorkerThreadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StiWorkerFailureTest, WhatACallRaisesIsRaisedAgainOnTheCallersThread) {
  StiWorkerThread& worker = worker_;
  EXPECT_EQ(RaisedCode([&] { worker.Run(GetParam().call); }), GetParam().code) << GetParam().what;
  int after = 0;
  worker.Run([&] { after = 1; });
  EXPECT_EQ(after, 1) << "the worker goes on serving";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StiWorkerFailureTest,
    ::testing::Values(FailureCase{"an error code", [] { SDKThrow(SDK_ERR_LOCK_COUNT); }, SDK_ERR_LOCK_COUNT},
                      FailureCase{"no memory", [] { throw std::bad_alloc(); }, SDK_ERR_OUT_OF_MEMORY},
                      FailureCase{"anything else", [] { throw std::runtime_error("x"); }, SDK_ERR_OUT_OF_ORDER},
                      FailureCase{"nothing", [] {}, 0}));

}  // namespace
}  // namespace zeftest
