// Receive, send and select time-outs, on the virtual clock: they end when
// the clock passes their deadline and never earlier, and they do not move
// the clock themselves. No test waits for real time to pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/run_thread.h"
#include "loopback.h"
#include "win32/clock.h"

namespace {

using TimeOut = zeftest::WinsockTest;

void SetTimeout(SOCKET s, int option, DWORD ms) {
  // The Windows option takes a DWORD of milliseconds, not a timeval, so the size passed is 4.
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&ms), sizeof ms), 0) << WSAGetLastError();
}

// A blocking call to run on its own thread, and what it answered.
struct BlockingCall {
  // The call runs on the other thread, which also fills in the fields below. Tests read them after
  // JoinThreads, when that thread has finished writing.
  std::function<int()> call;
  int result = 0;
  int error = 0;
  DWORD endedAt = 0;

  DWORD operator()() {
    result = call();
    // The last error belongs to the thread, so it must be read here and not by the test, and
    // straight after the call, before another function can change it.
    error = WSAGetLastError();
    endedAt = GetTickCount();
    return 0;
  }
};

// Moves the clock, which has not moved since the call began, to just before
// its deadline, checks that the call still waits, then onto the deadline,
// and waits for the thread.
void PassDeadline(HANDLE thread, DWORD deadlineMs) {
  // The call must already be waiting when the clock moves. If it began later, its deadline would
  // be counted from the moved clock and the steps below would fall short of it.
  zefwin::AwaitSocketWaiters(1);
  // For a time-out of 300000 this moves 299999 ms, and the last step moves the remaining 1 ms.
  zefwin::AdvanceVirtualClock(deadlineMs - 1);
  zefwin::AwaitSocketWaiters(1);
  // A wait of zero only asks whether the thread has ended; WAIT_TIMEOUT means that it is still
  // running.
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "ended before its deadline";
  zefwin::AdvanceVirtualClock(1);
  zeftest::JoinThreads({thread});
}

TEST_F(TimeOut, ASilentPeerEndsAReceiveAtItsDeadlineWithTimedOut) {
  const zeftest::Connection pair = zeftest::ConnectPair();
  zefwin::ScopedVirtualClock clock(1000);
  SetTimeout(pair.client, SO_RCVTIMEO, 300000);
  char buffer[8];
  BlockingCall outcome{[&] { return recv(pair.client, buffer, sizeof buffer, 0); }};
  PassDeadline(zeftest::RunThread(outcome), 300000);
  EXPECT_EQ(outcome.result, SOCKET_ERROR);
  EXPECT_EQ(outcome.error, WSAETIMEDOUT);
  // The clock starts at 1000 and the time-out is 300000, so the call ends at 301000. A start other
  // than zero shows that the deadline is counted from the call.
  EXPECT_EQ(outcome.endedAt, 301000u);
}

TEST_F(TimeOut, BytesBeforeTheDeadlineAreReceivedWithoutMovingTheClock) {
  // The result must be the same whether or not the clock may advance by itself, as the bytes come
  // before the deadline in both cases.
  for (bool autoAdvance : {false, true}) {
    const zeftest::Connection pair = zeftest::ConnectPair();
    zefwin::ScopedVirtualClock clock(0, autoAdvance);
    SetTimeout(pair.client, SO_RCVTIMEO, 5000);
    // The buffer is zeroed because recv adds no terminator; the two bytes received can then be
    // read as a string.
    char buffer[8] = {};
    BlockingCall outcome{[&] { return recv(pair.client, buffer, sizeof buffer, 0); }};
    HANDLE thread = zeftest::RunThread(outcome);
    // The receive has to be waiting before anything is sent, or it would find the bytes already
    // there and the wait would go untested.
    zefwin::AwaitSocketWaiters(1);
    ASSERT_EQ(send(pair.server, "ab", 2, 0), 2);
    zeftest::JoinThreads({thread});
    EXPECT_EQ(outcome.result, 2) << "auto-advance " << autoAdvance;
    EXPECT_EQ(std::string(buffer), "ab");
    EXPECT_EQ(GetTickCount(), 0u) << "auto-advance " << autoAdvance;
  }
}

TEST_F(TimeOut, ASendThatFindsNoRoomEndsAtItsDeadline) {
  const zeftest::Connection pair = zeftest::ConnectPair();
  zefwin::ScopedVirtualClock clock(0);
  SetTimeout(pair.client, SO_SNDTIMEO, 1000);
  // Far more than the host buffers hold; the peer never reads.
  const std::string large(64 << 20, 'x');
  // The text is 64 << 20 = 67108864 bytes, which still fits the int that send takes.
  BlockingCall outcome{[&] { return send(pair.client, large.data(), static_cast<int>(large.size()), 0); }};
  PassDeadline(zeftest::RunThread(outcome), 1000);
  EXPECT_EQ(outcome.result, SOCKET_ERROR);
  EXPECT_EQ(outcome.error, WSAETIMEDOUT);
}

TEST_F(TimeOut, SelectWithNothingReadyEndsAtItsTimeOutWithNone) {
  const zeftest::Connection pair = zeftest::ConnectPair();
  zefwin::ScopedVirtualClock clock(0);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(pair.client, &readable);
  // Two seconds and 500000 microseconds make 2500 ms, the deadline passed below.
  const timeval timeout{2, 500000};
  BlockingCall outcome{[&] { return select(0, &readable, nullptr, nullptr, &timeout); }};
  PassDeadline(zeftest::RunThread(outcome), 2500);
  EXPECT_EQ(outcome.result, 0);
  // On a time-out select empties the set, so a caller must fill it again before the next call.
  EXPECT_EQ(readable.fd_count, 0u);
}

// Time-outs come back as the number that was set, while switches come back as 0 or 1: SO_KEEPALIVE
// set to 5 reads back as 1.
TEST_F(TimeOut, OptionsReadBackAsSet) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  struct Case {
    int level, option;
    DWORD value, readBack;
  } cases[] = {
      {SOL_SOCKET, SO_RCVTIMEO, 300000, 300000}, {SOL_SOCKET, SO_SNDTIMEO, 300000, 300000},
      {SOL_SOCKET, SO_RCVTIMEO, 0, 0},           {IPPROTO_TCP, TCP_NODELAY, 1, 1},
      {IPPROTO_TCP, TCP_NODELAY, 0, 0},          {SOL_SOCKET, SO_KEEPALIVE, 5, 1},
      {SOL_SOCKET, SO_KEEPALIVE, 0, 0},          {SOL_SOCKET, SO_REUSEADDR, 1, 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(setsockopt(s, c.level, c.option, reinterpret_cast<const char*>(&c.value), sizeof c.value), 0)
        << c.option;
    // All four bytes start non-zero, so an answer that filled just the first byte would not
    // compare equal.
    DWORD value = 0xEEEEEEEE;
    int length = sizeof value;
    ASSERT_EQ(getsockopt(s, c.level, c.option, reinterpret_cast<char*>(&value), &length), 0) << c.option;
    EXPECT_EQ(value, c.readBack) << c.option << " set to " << c.value;
    EXPECT_EQ(length, 4);
  }
}

// Each row spoils one argument: a length too short for a DWORD, a null value, an option unknown at
// its level, and an unknown level, which has a code of its own.
TEST_F(TimeOut, OptionFaultsGiveTheirWindowsCodes) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  const DWORD value = 1;
  const char* bytes = reinterpret_cast<const char*>(&value);
  struct Case {
    int level, option;
    const char* value;
    int length, error;
  } cases[] = {
      {SOL_SOCKET, SO_RCVTIMEO, bytes, 2, WSAEFAULT},
      {SOL_SOCKET, SO_RCVTIMEO, nullptr, 4, WSAEFAULT},
      {SOL_SOCKET, 0x0020, bytes, 4, WSAENOPROTOOPT},
      {IPPROTO_TCP, 0x0099, bytes, 4, WSAENOPROTOOPT},
      {0x1234, SO_RCVTIMEO, bytes, 4, WSAEINVAL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setsockopt(s, c.level, c.option, c.value, c.length), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), c.error) << c.level << "/" << c.option << " length " << c.length;
  }
  // Two bytes cannot hold the four-byte time-out, so reading is refused and not cut short.
  char small[2];
  int length = sizeof small;
  EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, small, &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

}  // namespace
