// The session side of an ICA connection and the client engine that a test
// sets up: whether the process is in a session, the channel of the client
// machine's driver, packets each way as they were written, and the ends of
// reads and writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "citrix/ica_connection.h"
#include "platform/citrix/echo_driver.h"
#include "citrix/wfapi.h"
#include "win32/clock.h"
#include "win32/error.h"
#include "win32/kobject.h"
#include "win32/module.h"

namespace {

using Bytes = std::vector<uint8_t>;
using zeftest::EchoDriver;

constexpr const char* kChannelName = "ECHOCHN";
// Differs from the driver's 123, so a test can tell which of the two limits it was handed.
constexpr uint16_t kWdMaximum = 200;
constexpr uint16_t kDriverMaximum = 123;

// The size counts the terminating null: "MACHINE7" gives 9, and the empty name at the console
// gives 1. The text is copied into the string before the buffer goes back through WFFreeMemory.
std::string ClientName() {
  LPSTR answer = nullptr;
  DWORD size = 0;
  EXPECT_TRUE(WFQuerySessionInformationA(WF_CURRENT_SERVER, WF_CURRENT_SESSION, WF_INFO_CLIENT_NAME, &answer, &size));
  std::string name = answer ? answer : "";
  EXPECT_EQ(size, name.size() + 1);
  WFFreeMemory(answer);
  return name;
}

// Null when the open is refused. Otherwise the caller owns the handle and closes it with
// WFVirtualChannelClose.
HANDLE OpenChannel(const char* name = kChannelName) {
  return WFVirtualChannelOpen(WF_CURRENT_SERVER, WF_CURRENT_SESSION, const_cast<char*>(name));
}

// True only when the call succeeds and the count it reports is the whole length, so a short write
// counts as a failure.
bool Write(HANDLE channel, const Bytes& bytes) {
  ULONG written = 0;
  const BOOL done = WFVirtualChannelWrite(channel, reinterpret_cast<LPSTR>(const_cast<uint8_t*>(bytes.data())),
                                          static_cast<ULONG>(bytes.size()), &written);
  return done && written == bytes.size();
}

// A read of up to `length` bytes: the bytes, or nothing with the error.
Bytes Read(HANDLE channel, ULONG length, ULONG timeoutMs, DWORD* error = nullptr) {
  Bytes buffer(length);
  ULONG read = 0;
  if (!WFVirtualChannelRead(channel, timeoutMs, reinterpret_cast<LPSTR>(buffer.data()), length, &read)) {
    // Taken straight after the failing call, on the thread that made it, since the last error is
    // kept per thread. After a successful read `error` stays as it was.
    if (error) *error = GetLastError();
    return {};
  }
  buffer.resize(read);
  return buffer;
}

// Neighbouring bytes differ, so a read that starts or stops at the wrong place shows up in a
// comparison. Values wrap past 255.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
  return bytes;
}

class IcaChannelTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed. A test may have disconnected already, so a second
  // Disconnect must do no harm.
  ~IcaChannelTest() override { connection_.Disconnect(); }

  // Declared before the connection so that it is destroyed after it: the driver's entries reach
  // the echo driver through a process-wide pointer that its destructor sets to null.
  EchoDriver echo_{kChannelName, kDriverMaximum};
  zefwin::IcaConnection connection_{&EchoDriver::Load, {kWdMaximum, "MACHINE7"}};
};

TEST(IcaSession, TheLibraryCanBeSwitchedOff) {
  HMODULE library = LoadLibraryA("WFAPI.DLL");
  ASSERT_NE(library, nullptr);
  for (const char* name : {"WFQuerySessionInformationA", "WFFreeMemory", "WFVirtualChannelOpen",
                           "WFVirtualChannelQuery", "WFVirtualChannelRead", "WFVirtualChannelWrite",
                           "WFVirtualChannelClose"})
    EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
  FreeLibrary(library);
  ASSERT_TRUE(zefwin::SetBuiltinLibraryInstalled("WFAPI.DLL", false));
  EXPECT_EQ(LoadLibraryA("WFAPI.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // The switch outlives this test, so the library is put back for the tests that open channels
  // after it.
  zefwin::SetBuiltinLibraryInstalled("WFAPI.DLL", true);
}

// Uses no fixture, so nothing is connected here. It relies on each earlier test having ended its
// connection.
TEST(IcaSession, AtTheConsoleThereIsNoClientNorChannel) {
  EXPECT_EQ(ClientName(), "");
  EXPECT_EQ(OpenChannel(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(IcaChannelTest, AConnectedClientNamesTheSessionAndOffersItsDriversChannel) {
  ASSERT_EQ(connection_.Connect(), ICA_OK);
  EXPECT_EQ(ClientName(), "MACHINE7");
  EXPECT_EQ(connection_.ChannelName(), kChannelName);
  EXPECT_EQ(OpenChannel("OTHERCH"), nullptr);
  HANDLE channel = OpenChannel();
  ASSERT_NE(channel, nullptr);
  PVOID answer = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(WFVirtualChannelQuery(channel, WF_CHANNEL_CLIENT_DATA, &answer, &size));
  ASSERT_EQ(size, sizeof(IcaDriverInfo));
  uint16_t maximum = 0;
  // Reads the maximum by byte offset instead of by member name, so a change in the layout of
  // IcaDriverInfo fails here even though the driver fills the same struct.
  std::memcpy(&maximum, static_cast<uint8_t*>(answer) + 48, sizeof maximum);
  EXPECT_EQ(maximum, kDriverMaximum);
  WFFreeMemory(answer);
  // The engine's 200 reaches the driver in the write hook, which is filled while the driver's open
  // entry runs during Connect.
  EXPECT_EQ(echo_.EngineMaximum(), kWdMaximum);
  EXPECT_TRUE(WFVirtualChannelClose(channel));

  connection_.Disconnect();
  EXPECT_EQ(ClientName(), "");
  EXPECT_EQ(OpenChannel(), nullptr);
}

TEST_F(IcaChannelTest, AFailingOpenLeavesNoSession) {
  // Set before Connect, because the open entry looks at it first and then returns without
  // registering a write hook. Connect must hand the same code on.
  echo_.openAnswer = ICA_NO_SUCH_CHANNEL;
  EXPECT_EQ(connection_.Connect(), ICA_NO_SUCH_CHANNEL);
  EXPECT_EQ(ClientName(), "");
}

TEST_F(IcaChannelTest, EachWriteArrivesAsOnePacketAndComesBackInReadsOfTheLengthAsked) {
  ASSERT_EQ(connection_.Connect(), ICA_OK);
  HANDLE channel = OpenChannel();
  const Bytes first = Pattern(4, 1);
  // The most the driver can send back behind its header.
  constexpr uint16_t kLongest = kWdMaximum - ICA_VD_HEADER_SIZE;
  // Behind its header this packet fills the engine's 200 bytes exactly; one byte more would ask
  // for a larger reservation than the maximum.
  const Bytes second = Pattern(kLongest, 50);
  ASSERT_TRUE(Write(channel, first));
  ASSERT_TRUE(Write(channel, second));
  // A read takes no more than the head packet holds, and leaves its rest.
  EXPECT_EQ(Read(channel, 100, INFINITE), first);
  EXPECT_EQ(Read(channel, 150, INFINITE), Bytes(second.begin(), second.begin() + 150));
  EXPECT_EQ(Read(channel, 150, INFINITE), Bytes(second.begin() + 150, second.end()));
  EXPECT_EQ(echo_.Arrived(), (std::vector<Bytes>{first, second}));
  EXPECT_EQ(connection_.SessionWrites(), (std::vector<uint32_t>{4, kLongest}));
  // Lengths are counted without the header: the 4-byte packet is listed as 4, although the driver
  // reserves 4 plus the header size for it.
  EXPECT_EQ(connection_.DriverWrites(), (std::vector<uint32_t>{4, kLongest}));
  WFVirtualChannelClose(channel);
}

TEST_F(IcaChannelTest, WritesOfNothingOrPastTheWinStationsMaximumAreRefused) {
  ASSERT_EQ(connection_.Connect(), ICA_OK);
  HANDLE channel = OpenChannel();
  // The sizes are 0 and 201, just outside the accepted range at either end.
  for (const size_t size : {size_t{0}, size_t{kWdMaximum} + 1}) {
    // One byte longer than the size passed, so even the empty write has a real buffer and only its
    // length can be the reason for the refusal.
    Bytes bytes(size + 1);
    ULONG written = 7;
    EXPECT_FALSE(WFVirtualChannelWrite(channel, reinterpret_cast<LPSTR>(bytes.data()), static_cast<ULONG>(size),
                                       &written))
        << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_TRUE(connection_.SessionWrites().empty());
  WFVirtualChannelClose(channel);
}

TEST_F(IcaChannelTest, AReadWaitsOnTheVirtualClockAndEndsWhenTheChannelCloses) {
  zefwin::ScopedVirtualClock clock{0, true};
  // Nothing is written in this test either, so no packet can end the read before its timeout does.
  echo_.SetEcho(false);
  ASSERT_EQ(connection_.Connect(), ICA_OK);
  HANDLE channel = OpenChannel();
  DWORD error = 0;
  EXPECT_TRUE(Read(channel, 4, 1000, &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SEM_TIMEOUT));
  // The same read on the closed handle must now fail for the handle and no longer for the time.
  WFVirtualChannelClose(channel);
  EXPECT_TRUE(Read(channel, 4, 1000, &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(IcaChannel, AWaitingReadEndsWhenItsHandleIsClosedOrTheClientGoes) {
  for (const bool clientGoes : {false, true}) {
    // A fresh pair for each round: both are destroyed at the end of the loop body, connection
    // first, which leaves room for the next round's connection.
    EchoDriver echo(kChannelName, kDriverMaximum);
    echo.SetEcho(false);
    zefwin::IcaConnection connection(&EchoDriver::Load, {kWdMaximum, "MACHINE7"});
    ASSERT_EQ(connection.Connect(), ICA_OK);
    HANDLE channel = OpenChannel();
    DWORD error = 0;
    std::thread reader([&] { Read(channel, 4, INFINITE, &error); });
    // The read is in place once the channel's state was looked at; a close
    // before would end it just the same.
    if (clientGoes)
      connection.Disconnect();
    else
      WFVirtualChannelClose(channel);
    // Also makes `error` safe to look at, since the reader thread writes it.
    reader.join();
    EXPECT_EQ(error, static_cast<DWORD>(clientGoes ? ERROR_BROKEN_PIPE : ERROR_INVALID_HANDLE)) << clientGoes;
    if (clientGoes) {
      // When the client goes, the handle stays open but is broken: writes fail with the pipe
      // error, and it still has to be closed.
      EXPECT_FALSE(Write(channel, Pattern(4, 0)));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
      WFVirtualChannelClose(channel);
    }
  }
}

TEST_F(IcaChannelTest, AReservationRefusedIsAskedForAgainAndTheOutputStillArrives) {
  ASSERT_EQ(connection_.Connect(), ICA_OK);
  // The driver's poll leaves its packet at the front of the queue when a reservation is refused.
  // Two polls therefore fail and the third sends the same ten bytes.
  connection_.RefuseReserves(2);
  HANDLE channel = OpenChannel();
  const Bytes bytes = Pattern(10, 3);
  ASSERT_TRUE(Write(channel, bytes));
  EXPECT_EQ(Read(channel, 10, INFINITE), bytes);
  EXPECT_EQ(connection_.PollFailures(), (std::vector<int>{ICA_TRY_AGAIN_LATER, ICA_TRY_AGAIN_LATER}));
  WFVirtualChannelClose(channel);
}

TEST_F(IcaChannelTest, OneConnectionAtATime) {
  ASSERT_EQ(connection_.Connect(), ICA_OK);
  zefwin::IcaConnection second(&EchoDriver::Load);
  // The refused connection must leave the first one in place, as the client name shows.
  EXPECT_EQ(second.Connect(), ICA_BAD_REQUEST);
  EXPECT_EQ(ClientName(), "MACHINE7");
}

}  // namespace
