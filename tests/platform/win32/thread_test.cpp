// Threads: waitable handles, exit codes, suspended start, ids, pseudo
// handles, priorities, and threads that are never joined.
#include "win32/thread.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

#include "support/run_thread.h"
#include "win32/clock.h"
#include "win32/sync.h"

namespace {

// The cast gives the constant the unsigned type that WaitForSingleObject returns, so that
// EXPECT_EQ compares values of one type.
const DWORD kTimeout = static_cast<DWORD>(WAIT_TIMEOUT);

TEST(Thread, HandleIsSignalledAtTheEndAndKeepsTheExitCode) {
  // Manual-reset and not signalled at first: the body is held here until SetEvent, so the checks
  // for a running thread cannot race with its end.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto body = [&]() -> DWORD {
    WaitForSingleObject(go, INFINITE);
    // Read as a signed 32-bit number this is -4500, so the check below also shows that the high
    // bits of an exit code are kept.
    return 0xFFFFEE6Cu;  // an error code as exit code
  };
  HANDLE thread = zeftest::RunThread(body);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // A time-out of 0 only polls: it reports the state of the handle without blocking the test.
  EXPECT_EQ(WaitForSingleObject(thread, 0), kTimeout);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "stays signalled";
  EXPECT_TRUE(GetExitCodeThread(thread, &code)) << "the handle outlives the thread";
  EXPECT_EQ(code, 0xFFFFEE6Cu);
  EXPECT_TRUE(CloseHandle(thread));
  // Cleared first, so that the code read below can only come from the call that fails on the
  // closed handle.
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(go);
}

TEST(Thread, ClosingTheHandleDoesNotEndTheThread) {
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto body = [&]() -> DWORD {
    WaitForSingleObject(go, INFINITE);
    SetEvent(done);
    return 0;
  };
  // The thread is still held by the go event when its only handle is closed. From here on the done
  // event is the one way to see that the body ran to its end.
  EXPECT_TRUE(CloseHandle(zeftest::RunThread(body)));
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
  CloseHandle(go);
  CloseHandle(done);
}

TEST(Thread, LiveThreadsAreCountedUntilTheirHandleIsSignalled) {
  // The counts below are compared with this starting value, so threads that already live in the
  // test program do not disturb them.
  const long before = zefwin::LiveThreadCount();
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto body = [&]() -> DWORD { return WaitForSingleObject(go, INFINITE); };
  HANDLE running = zeftest::RunThread(body);
  HANDLE suspended = zeftest::RunThread(body, CREATE_SUSPENDED);
  EXPECT_EQ(zefwin::LiveThreadCount(), before + 2) << "a suspended thread counts too";
  // The event is manual-reset and stays set. The suspended thread, resumed only later, therefore
  // passes its wait at once, while until then it alone keeps the count at one above the start.
  SetEvent(go);
  ASSERT_EQ(WaitForSingleObject(running, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(zefwin::LiveThreadCount(), before + 1) << "no longer counted once its wait has returned";
  ResumeThread(suspended);
  zeftest::JoinThreads({running, suspended});
  EXPECT_EQ(zefwin::LiveThreadCount(), before);
  CloseHandle(go);
}

TEST(Thread, SuspendedThreadStartsOnResume) {
  // Atomic because the new thread writes it while the test's own thread polls it.
  std::atomic<bool> ran{false};
  auto body = [&]() -> DWORD {
    ran = true;
    return 7;
  };
  HANDLE thread = zeftest::RunThread(body, CREATE_SUSPENDED);
  // Chances for a thread that wrongly runs at once to show it.
  for (int i = 0; i < 10000 && !ran; ++i) std::this_thread::yield();
  EXPECT_FALSE(ran);
  EXPECT_EQ(WaitForSingleObject(thread, 0), kTimeout);
  // ResumeThread answers the suspend count from before the call: 1 means that this call set the
  // thread going, 0 that it was not suspended, and (DWORD)-1 that the call failed.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(ResumeThread(thread), 0u) << "not suspended any more";
  EXPECT_EQ(ResumeThread(reinterpret_cast<HANDLE>(0x5678)), static_cast<DWORD>(-1));
  CloseHandle(thread);
}

TEST(Thread, IdsAreDistinctAndStable) {
  const DWORD mine = GetCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(GetCurrentThreadId(), mine);
  constexpr int kThreads = 4;
  DWORD reported[kThreads] = {};
  DWORD seen[kThreads] = {};
  std::vector<HANDLE> threads;
  // A named type instead of a lambda, so that one vector can hold a body per thread. Each body
  // writes to its own array element, so the threads need no lock among themselves.
  struct Body {
    DWORD* seen;
    DWORD operator()() const {
      *seen = GetCurrentThreadId();
      return 0;
    }
  };
  // Filled completely before the first thread starts, so that no later push_back can move a body
  // that a thread may be using.
  std::vector<Body> bodies;
  for (int i = 0; i < kThreads; ++i) bodies.push_back(Body{&seen[i]});
  for (int i = 0; i < kThreads; ++i) threads.push_back(zeftest::RunThread(bodies[i], 0, &reported[i]));
  zeftest::JoinThreads(threads);
  // Starts with the test's own id, so four threads must bring the set to five. A thread may have
  // ended before the next one is created; the ids must differ even then.
  std::set<DWORD> ids = {mine};
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], reported[i]) << "CreateThread reports the id the thread sees";
    EXPECT_NE(seen[i], 0u);
    EXPECT_NE(seen[i], 0xFFFFFFFFu);
    ids.insert(seen[i]);
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads + 1));
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(Thread, PrioritiesAreKeptAndBadOnesRefused) {
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Starts with the error value, so that a body which never stores a priority cannot pass the
  // check at the end.
  int seenInside = THREAD_PRIORITY_ERROR_RETURN;
  auto body = [&]() -> DWORD {
    WaitForSingleObject(go, INFINITE);
    seenInside = GetThreadPriority(GetCurrentThread());
    // The pseudo handle names the running thread, here as for any caller.
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  };
  HANDLE thread = zeftest::RunThread(body);
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
  // The last entry is ABOVE_NORMAL and not the default NORMAL. The refused values and the look
  // from inside the thread are then checked against a priority that was really set.
  for (int priority : {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_ABOVE_NORMAL,
                       THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_IDLE,
                       THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL}) {
    EXPECT_TRUE(SetThreadPriority(thread, priority)) << priority << ": a refusal by the host is ignored";
    EXPECT_EQ(GetThreadPriority(thread), priority);
  }
  // These lie just outside the values Windows defines: 3 and -3 are one past HIGHEST (2) and
  // LOWEST (-2), 14 is one short of TIME_CRITICAL (15), and 16 and -16 are one past TIME_CRITICAL
  // and IDLE (-15).
  for (int bad : {3, -3, 14, 16, -16}) {
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(thread, bad)) << bad;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << bad;
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_ABOVE_NORMAL) << bad;
  }
  SetEvent(go);
  // seenInside is a plain int written by the thread, so it may be read only after this wait has
  // returned.
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(seenInside, THREAD_PRIORITY_ABOVE_NORMAL);
  // The exit code is what SetThreadPriority returned inside the body. The next check reads the
  // priority set there through the handle, although the thread has ended.
  EXPECT_EQ(code, static_cast<DWORD>(TRUE));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_TIME_CRITICAL);
  SetLastError(0);
  EXPECT_FALSE(SetThreadPriority(go, THREAD_PRIORITY_NORMAL)) << "an event is no thread";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetThreadPriority(go), THREAD_PRIORITY_ERROR_RETURN);
  CloseHandle(thread);
  CloseHandle(go);
}

TEST(Thread, MissingStartRoutineIsRefused) {
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Thread, LargeStackIsUsable) {
  auto body = []() -> DWORD {
    // 12 MiB, which fits only because the thread is created with a 16 MiB stack. Writing the first
    // and the last byte touches both ends of the array, and volatile keeps the compiler from
    // dropping the accesses.
    volatile char big[12 << 20];
    big[0] = 1;
    big[sizeof big - 1] = 2;
    return big[0] + big[sizeof big - 1];
  };
  // Called directly because the stack size is the second argument. A lambda without captures
  // converts to the plain function pointer needed here, and the real body travels as the
  // parameter; it is a local, so the wait below must come before the test returns.
  HANDLE thread = CreateThread(
      nullptr, 16 << 20, [](LPVOID parameter) -> DWORD { return (*static_cast<decltype(body)*>(parameter))(); },
      &body, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 3u);
  CloseHandle(thread);
}

// A process whose threads still wait, run or own a mutex when it exits ends
// all the same; run in a child so that the exit is this test's own.
TEST(Thread, ProcessExitsWithThreadsNeverJoined) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);  // a hang at exit shows as SIGALRM, not as a stuck test
    // Static, so that the lambdas can use the handles without capturing them; only a lambda
    // without captures can be passed as a start routine. Control gets here in the child alone, so
    // the parent creates none of these objects.
    static HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    static HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    static HANDLE started = CreateSemaphoreA(nullptr, 0, 3, nullptr);
    auto waits = [](LPVOID) -> DWORD {
      ReleaseSemaphore(started, 1, nullptr);
      return WaitForSingleObject(never, INFINITE);
    };
    auto owns = [](LPVOID) -> DWORD {
      WaitForSingleObject(mutex, INFINITE);
      // Released only once the mutex is held, so the child surely exits while another thread owns
      // it.
      ReleaseSemaphore(started, 1, nullptr);
      return WaitForSingleObject(never, INFINITE);
    };
    auto spins = [](LPVOID) -> DWORD {
      ReleaseSemaphore(started, 1, nullptr);
      for (;;) Sleep(1);
    };
    CreateThread(nullptr, 0, waits, nullptr, 0, nullptr);
    CreateThread(nullptr, 0, owns, nullptr, 0, nullptr);
    CloseHandle(CreateThread(nullptr, 0, spins, nullptr, 0, nullptr));
    // One wait for each of the three threads, so that all have started before the exit begins.
    for (int i = 0; i < 3; ++i) WaitForSingleObject(started, INFINITE);
    // std::exit runs the exit handlers and static destructors while the three threads still live,
    // which _exit would skip.
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
