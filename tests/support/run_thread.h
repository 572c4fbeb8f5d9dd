// Runs a callable on a thread of the stand-in (CreateThread), for tests.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "win32/sync.h"
#include "win32/thread.h"

namespace zeftest {

// Starts `body` (returning DWORD) on its own thread; the caller keeps `body`
// alive until the thread has ended.
template <class Body>
HANDLE RunThread(Body& body, DWORD flags = 0, DWORD* threadId = nullptr) {
  HANDLE thread = CreateThread(
      nullptr, 0, [](LPVOID parameter) -> DWORD { return (*static_cast<Body*>(parameter))(); }, &body, flags,
      threadId);
  EXPECT_NE(thread, nullptr);
  return thread;
}

// Waits for every thread to end and closes its handle.
inline void JoinThreads(const std::vector<HANDLE>& threads) {
  ASSERT_EQ(WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
  for (HANDLE thread : threads) CloseHandle(thread);
}

}  // namespace zeftest
