// Events, mutexes, semaphores, critical sections, waits on handles,
// CloseHandle and the interlocked operations.
#include "win32/sync.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "support/run_thread.h"
#include "support/temp_root.h"
#include "win32/clock.h"

namespace {

// Checks synchronisation objects mostly by waiting on them with a zero timeout and comparing the
// result with the expected state. Helper threads come in where one thread cannot show the effect:
// blocked waiters, mutex ownership, contention and abandoned mutexes. Their bodies capture locals
// by reference, so the threads are joined before those locals are read or go out of scope. One
// test forks a process to see a name held from outside, and one runs on a virtual clock, so that a
// 30-second timeout passes without a real wait.
const DWORD kTimeout = static_cast<DWORD>(WAIT_TIMEOUT);

// Returns at once, but a successful poll is also a real wait: it resets an auto-reset event, takes
// a count from a semaphore or adds a hold on a mutex. The order and number of polls in a test
// therefore matter.
DWORD Poll(HANDLE handle) { return WaitForSingleObject(handle, 0); }

TEST(Event, ResetModeDecidesHowManyWaitsOneSetSatisfies) {
  struct Case {
    BOOL manualReset;
    BOOL initial;
    // The results of two polls in a row on the new event. Auto-reset and initially set gives a
    // success and then a timeout, as the first poll uses up the signal; manual reset gives two
    // successes.
    DWORD first;
    DWORD second;
  } cases[] = {
      {FALSE, FALSE, kTimeout, kTimeout},
      {FALSE, TRUE, WAIT_OBJECT_0, kTimeout},
      {TRUE, FALSE, kTimeout, kTimeout},
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
  };
  for (const Case& c : cases) {
    HANDLE event = CreateEventA(nullptr, c.manualReset, c.initial, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(Poll(event), c.first) << c.manualReset << c.initial;
    EXPECT_EQ(Poll(event), c.second) << c.manualReset << c.initial;
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(Poll(event), WAIT_OBJECT_0);
    EXPECT_EQ(Poll(event), c.manualReset ? WAIT_OBJECT_0 : kTimeout) << c.manualReset;
    // Must also succeed on the auto-reset event, which the polls above have already left unset.
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(Poll(event), kTimeout);
    EXPECT_TRUE(CloseHandle(event));
  }
}

// Each waiter reports its release by counting up a semaphore.
struct Waiters {
  // The only member given in the braces; the others take their default initialisers.
  HANDLE event;
  // Starts at 0, with a maximum far above the three waiters, so no release is refused.
  HANDLE released = CreateSemaphoreA(nullptr, 0, 100, nullptr);
  std::vector<HANDLE> threads;
  DWORD body() {
    const DWORD result = WaitForSingleObject(event, INFINITE);
    ReleaseSemaphore(released, 1, nullptr);
    return result;
  }
  // Captures this, so the object must stay where it is until its threads have been joined.
  std::function<DWORD()> run = [this] { return body(); };
  void Start(int count) {
    for (int i = 0; i < count; ++i) threads.push_back(zeftest::RunThread(run));
  }
};

TEST(Event, AutoResetSetReleasesOneWaiter) {
  Waiters waiters{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  waiters.Start(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(SetEvent(waiters.event));
    // Waiting for the report before setting again is essential. Two sets without a waiter in
    // between would merge into one signal, one thread would stay blocked, and the join would never
    // return. A thread that is late to wait does no harm, as the event keeps its signal until one
    // arrives.
    EXPECT_EQ(WaitForSingleObject(waiters.released, INFINITE), WAIT_OBJECT_0);
    // The waiter that went took the signal with it.
    EXPECT_EQ(Poll(waiters.event), kTimeout) << i;
  }
  zeftest::JoinThreads(waiters.threads);
  CloseHandle(waiters.event);
  CloseHandle(waiters.released);
}

TEST(Event, ManualResetSetReleasesEveryWaiter) {
  Waiters waiters{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  waiters.Start(3);
  EXPECT_TRUE(SetEvent(waiters.event));
  // Nothing resets the event, so a thread that starts waiting only after the set passes as well,
  // and the join cannot hang.
  zeftest::JoinThreads(waiters.threads);
  EXPECT_EQ(Poll(waiters.event), WAIT_OBJECT_0) << "it stays set";
  CloseHandle(waiters.event);
  CloseHandle(waiters.released);
}

// Polls a mutex from another thread and answers the result; a mutex taken
// there is given back before that thread ends.
DWORD PollMutexElsewhere(HANDLE mutex) {
  // Keeps a poll that never ran apart from one that timed out.
  DWORD result = WAIT_FAILED;
  auto body = [&]() -> DWORD {
    result = Poll(mutex);
    // Without this the thread would end as the owner, and the next wait would report the mutex as
    // abandoned.
    if (result == WAIT_OBJECT_0) ReleaseMutex(mutex);
    return 0;
  };
  zeftest::JoinThreads({zeftest::RunThread(body)});
  return result;
}

TEST(Mutex, OwnershipIsRecursiveAndPerThread) {
  // Two polls by this thread make two holds, so two releases are needed before another thread can
  // get in; the third release fails. The poll from elsewhere is needed because one from the owner
  // would succeed and add a hold.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(Poll(mutex), WAIT_OBJECT_0);
  EXPECT_EQ(Poll(mutex), WAIT_OBJECT_0) << "the owner takes it again";
  EXPECT_EQ(PollMutexElsewhere(mutex), kTimeout);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(PollMutexElsewhere(mutex), kTimeout) << "one of two holds remains";
  EXPECT_TRUE(ReleaseMutex(mutex));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  // The refused release must not have upset the hold count: the mutex can still be taken and given
  // back.
  EXPECT_EQ(Poll(mutex), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(Mutex, OnlyTheOwnerReleases) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  // Starts as TRUE, so the FALSE expected below can only come from the call.
  BOOL released = TRUE;
  DWORD error = 0;
  auto body = [&]() -> DWORD {
    released = ReleaseMutex(mutex);
    // The last error is kept per thread, so it has to be read here and not after the join.
    error = GetLastError();
    return 0;
  };
  zeftest::JoinThreads({zeftest::RunThread(body)});
  EXPECT_FALSE(released);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_EQ(PollMutexElsewhere(mutex), kTimeout) << "created owned";
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(PollMutexElsewhere(mutex), WAIT_OBJECT_0);
  CloseHandle(mutex);
}

TEST(Mutex, OwnerThatEndsLeavesItAbandoned) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  // Takes the mutex and returns without releasing it, so the end of the thread abandons it.
  auto body = [&]() -> DWORD { return Poll(mutex); };
  zeftest::JoinThreads({zeftest::RunThread(body)});
  HANDLE both[2] = {event, mutex};
  // The event is unset, so only index 1 can satisfy the wait; the result is 0x80 + 1 = 0x81. An
  // abandoned result still grants ownership.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_ABANDONED_0 + 1);
  EXPECT_EQ(Poll(mutex), WAIT_OBJECT_0) << "reported once; the new owner holds it";
  // Two releases, for the hold from the abandoned wait and the one from the poll after it.
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));

  zeftest::JoinThreads({zeftest::RunThread(body)});
  SetEvent(event);
  // When waiting for all, the result still carries the index of the abandoned mutex, although the
  // event at index 0 was signalled normally.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_ABANDONED_0 + 1) << "waiting for all";
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  CloseHandle(event);
}

class NamedObjects : public zeftest::RootTest {};

TEST_F(NamedObjects, ExistingNameGivesTheSameObject) {
  // Planted beforehand, so that the ERROR_SUCCESS checked below shows that creation itself cleared
  // it.
  SetLastError(ERROR_ALREADY_EXISTS);
  HANDLE first = CreateMutexA(nullptr, FALSE, "ZEFNETSR_MUTEX_OBJECT");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "a fresh name clears the last error";
  HANDLE second = CreateMutexA(nullptr, TRUE, "ZEFNETSR_MUTEX_OBJECT");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(second, first);
  EXPECT_EQ(PollMutexElsewhere(first), WAIT_OBJECT_0) << "the initial owner is ignored for an existing name";
  EXPECT_EQ(Poll(second), WAIT_OBJECT_0);
  EXPECT_EQ(PollMutexElsewhere(first), kTimeout) << "owned through one handle, owned through both";
  // Gives back, through the first handle, the hold taken through the second.
  EXPECT_TRUE(ReleaseMutex(first));

  HANDLE other = CreateMutexA(nullptr, FALSE, "zefnetsr_mutex_object");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "names differ by case";
  SetLastError(0);
  EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "ZEFNETSR_MUTEX_OBJECT"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "a name of another kind";

  // The first two handles share one object, so its name goes only when both are closed.
  for (HANDLE handle : {first, second, other}) CloseHandle(handle);
  HANDLE again = CreateMutexA(nullptr, FALSE, "ZEFNETSR_MUTEX_OBJECT");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "the name went with its last handle";
  CloseHandle(again);
}

TEST_F(NamedObjects, NameHeldByAnotherProcessExists) {
  // One pipe for each direction: the child reports on the first that it holds the name, and the
  // parent tells it on the second to finish.
  int ready[2];
  int finish[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(finish), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE held = CreateMutexA(nullptr, FALSE, "Local\\Server Running");
    char byte = held ? 1 : 0;
    // The blocking read keeps the child alive, and its handle open, until the parent has made its
    // checks.
    if (write(ready[1], &byte, 1) != 1 || read(finish[0], &byte, 1) != 1) _exit(2);
    // _exit leaves without running the test program's exit handlers or flushing output buffers
    // inherited from the parent.
    _exit(0);
  }
  char byte = 0;
  // Returns only once the child has created its mutex, so the creation below cannot come first.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  HANDLE seen = CreateMutexA(nullptr, TRUE, "Local\\Server Running");
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(PollMutexElsewhere(seen), WAIT_OBJECT_0) << "an existing name is not owned on creation";
  // Closed before the child is released, so that the child is the last holder of the name.
  CloseHandle(seen);
  ASSERT_EQ(write(finish[1], &byte, 1), 1);
  int status = 0;
  // The name can be expected to be free only after the child has ended, so the wait must come
  // before the last creation.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  HANDLE alone = CreateMutexA(nullptr, FALSE, "Local\\Server Running");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "the other process has gone";
  CloseHandle(alone);
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

TEST(Semaphore, CountsDownByWaitsAndUpByReleases) {
  HANDLE semaphore = CreateSemaphoreA(nullptr, 2, 3, nullptr);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(Poll(semaphore), WAIT_OBJECT_0);
  EXPECT_EQ(Poll(semaphore), WAIT_OBJECT_0);
  EXPECT_EQ(Poll(semaphore), kTimeout);
  LONG previous = -1;
  // The count goes from 0 to 2, and the previous count, 0, is handed back.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 0);
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 2, &previous)) << "2 + 2 passes the maximum of 3";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 2) << "the failed release changed nothing";
  // A release of zero is refused too, and not treated as a harmless no-op.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The count is 2 + 1 = 3 by now: three polls succeed and the fourth times out.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Poll(semaphore), WAIT_OBJECT_0) << i;
  EXPECT_EQ(Poll(semaphore), kTimeout);
  CloseHandle(semaphore);
}

TEST(Semaphore, BadCountsAreRefused) {
  // A maximum must be above zero and the initial count must lie between 0 and the maximum; {2, 1}
  // breaks only the upper bound and {-1, 1} only the lower.
  struct Case {
    LONG initial;
    LONG maximum;
  } cases[] = {{0, 0}, {-1, 1}, {2, 1}, {0, -5}};
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr), nullptr) << c.initial << "/" << c.maximum;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(Wait, AnyTakesOnlyTheLowestSignalledObject) {
  HANDLE events[3];
  // Event 0 starts unset, events 1 and 2 set.
  for (int i = 0; i < 3; ++i) events[i] = CreateEventA(nullptr, FALSE, i > 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(Poll(events[2]), WAIT_OBJECT_0) << "the higher one kept its signal";
  // Times out only if the first wait also used up the signal of event 1.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), kTimeout);
  HANDLE twice[2] = {events[0], events[0]};
  SetEvent(events[0]);
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0) << "one object twice is fine for any";
  for (HANDLE event : events) CloseHandle(event);
}

TEST(Wait, AnyTimesOutOnTheVirtualClock) {
  // This start is 4096 ms before the 32-bit tick count wraps, so a 30000 ms wait crosses it. The
  // count ends at 30000 - 4096 = 25904, and the unsigned difference from the start is still 30000.
  zefwin::ScopedVirtualClock clock(0xFFFFF000u);
  HANDLE objects[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateSemaphoreA(nullptr, 0, 1, nullptr)};
  DWORD result = 0;
  DWORD waited = 0;
  auto body = [&]() -> DWORD {
    const DWORD start = GetTickCount();
    result = WaitForMultipleObjects(2, objects, FALSE, 30000);
    waited = GetTickCount() - start;
    return 0;
  };
  HANDLE waiter = zeftest::RunThread(body);
  // The clock may move only once the thread is waiting; otherwise its start time and deadline
  // would be taken from the advanced clock.
  zefwin::AwaitVirtualWaiters(1);
  zefwin::AdvanceVirtualClock(29999);
  zefwin::AwaitVirtualWaiters(1);
  // A thread's handle is signalled when the thread ends, so a timeout means that it is still
  // waiting.
  EXPECT_EQ(Poll(waiter), kTimeout) << "one millisecond short of the deadline";
  zefwin::AdvanceVirtualClock(1);
  zeftest::JoinThreads({waiter});
  EXPECT_EQ(result, kTimeout);
  EXPECT_EQ(waited, 30000u) << "across the wrap of the tick count";
  for (HANDLE object : objects) CloseHandle(object);
}

TEST(Wait, AllTakesEveryObjectAtOnceOrNone) {
  HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE all[3] = {semaphore, event, mutex};
  // The semaphore and the mutex are free and only the event is missing, so a wait that took
  // objects one by one would leave some of them taken.
  EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), kTimeout);
  EXPECT_EQ(PollMutexElsewhere(mutex), WAIT_OBJECT_0) << "nothing was taken";
  // The count is at its maximum of 1, so a refused release proves that the wait took nothing from
  // it.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr)) << "the semaphore still holds its one count";

  DWORD result = 0;
  auto body = [&]() -> DWORD {
    result = WaitForMultipleObjects(3, all, TRUE, INFINITE);
    // Given back by the thread that owns it, which would otherwise abandon it on ending.
    return ReleaseMutex(mutex);
  };
  HANDLE waiter = zeftest::RunThread(body);
  SetEvent(event);
  zeftest::JoinThreads({waiter});
  EXPECT_EQ(result, WAIT_OBJECT_0);
  EXPECT_EQ(Poll(semaphore), kTimeout) << "taken with the others";
  EXPECT_EQ(Poll(event), kTimeout);
  for (HANDLE handle : all) CloseHandle(handle);
}

TEST(Wait, BadRequestsFail) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  // One entry over the limit, all of them a valid and signalled event, so only the count can be at
  // fault.
  std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, event);
  HANDLE twice[2] = {event, event};
  // The good handle comes first and is signalled, so the wait must check the whole list before it
  // accepts any object.
  HANDLE withStranger[2] = {event, reinterpret_cast<HANDLE>(0x4321)};
  // Held in a variable because the table needs its address.
  HANDLE pseudo = GetCurrentProcess();
  struct Case {
    const char* what;
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  } cases[] = {
      {"a closed handle", 1, &closed, FALSE, ERROR_INVALID_HANDLE},
      {"an unknown handle among good ones", 2, withStranger, FALSE, ERROR_INVALID_HANDLE},
      {"a pseudo handle", 1, &pseudo, FALSE, ERROR_INVALID_HANDLE},
      {"no handles", 0, twice, FALSE, ERROR_INVALID_PARAMETER},
      {"too many handles", MAXIMUM_WAIT_OBJECTS + 1, tooMany.data(), FALSE, ERROR_INVALID_PARAMETER},
      {"one object twice, waiting for all", 2, twice, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    // The timeout is infinite, so a bad request has to fail at once and must not go on to wait.
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, INFINITE), WAIT_FAILED) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  CloseHandle(event);
}

TEST(Handles, CloseHandleDropsOnlyKnownHandles) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_TRUE(CloseHandle(event));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(event)) << "closed once";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Closing a pseudo handle succeeds.
  EXPECT_TRUE(CloseHandle(GetCurrentThread()));
  EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
  EXPECT_TRUE(SetEvent(second)) << "other handles are untouched";
  HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
  EXPECT_FALSE(SetEvent(semaphore)) << "an event operation on another kind";
  // An event is not a mutex, and the error is the one for a bad handle, not ERROR_NOT_OWNER.
  EXPECT_FALSE(ReleaseMutex(second));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(second);
  CloseHandle(semaphore);
}

TEST(CriticalSection, NestedEntriesKeepOtherThreadsOut) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  long counter = 0;  // only touched inside the section
  auto body = [&]() -> DWORD {
    for (int i = 0; i < 20000; ++i) {
      EnterCriticalSection(&section);
      EnterCriticalSection(&section);
      LeaveCriticalSection(&section);
      // Still inside: the inner leave must not have let anyone in.
      const long seen = counter;
      // The read and the write are separate steps on a plain long, so two threads inside at once
      // could lose an update, and the total would fall short of 3 * 20000 = 60000.
      counter = seen + 1;
      LeaveCriticalSection(&section);
    }
    return 0;
  };
  zeftest::JoinThreads({zeftest::RunThread(body), zeftest::RunThread(body), zeftest::RunThread(body)});
  EXPECT_EQ(counter, 60000);
  // Deleted only after the join, when no thread can still enter.
  DeleteCriticalSection(&section);
}

TEST(Interlocked, OperationsAnswerAsDocumented) {
  LONG value = 5;
  // Increment and decrement answer the new value, while the exchange operations below answer the
  // old one.
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, -7), 5);
  EXPECT_EQ(value, -7);
  // The new value comes before the comparand: this stores 9 only if the value is 3.
  EXPECT_EQ(InterlockedCompareExchange(&value, 9, 3), -7) << "no match: unchanged";
  EXPECT_EQ(value, -7);
  EXPECT_EQ(InterlockedCompareExchange(&value, 9, -7), -7);
  EXPECT_EQ(value, 9);
  // Adds -10 to 9, leaving -1, and answers the 9 from before.
  EXPECT_EQ(InterlockedExchangeAdd(&value, -10), 9);
  EXPECT_EQ(value, -1);
  LONG top = 0x7FFFFFFF;
  EXPECT_EQ(InterlockedIncrement(&top), static_cast<LONG>(0x80000000u)) << "wraps as a 32-bit value";
}

TEST(Interlocked, CountsFromManyThreadsAreExact) {
  LONG count = 0;
  auto body = [&]() -> DWORD {
    // One round adds 1 + 2 - 1 = 2, so three threads of 50000 rounds reach 300000. A lost update
    // in any of the three operations would change the total.
    for (int i = 0; i < 50000; ++i) {
      InterlockedIncrement(&count);
      InterlockedExchangeAdd(&count, 2);
      InterlockedDecrement(&count);
    }
    return 0;
  };
  zeftest::JoinThreads({zeftest::RunThread(body), zeftest::RunThread(body), zeftest::RunThread(body)});
  EXPECT_EQ(count, 3 * 50000 * 2);
}

}  // namespace
