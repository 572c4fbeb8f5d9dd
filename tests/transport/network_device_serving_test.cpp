// The network device as the serving end: a client's commands run on the
// local device and are answered byte for byte, status requests get the
// kept status bytes, locks are taken and given back for the client, and
// every request that does not belong, a silent client and the yield
// function end serving with their codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "include/sdknetdev.h"
#include "memory_socket.h"
#include "network_test_devices.h"
#include "sharing_bytes.h"
#include "sharing_loopback.h"
#include "support/temp_root.h"
#include "transport/sdkgeneric.h"
#include "win32/clock.h"

namespace zeftest {
namespace {

// A lock request is a Header announcing 8 body bytes and type 4, then one number, 1 to lock and 0
// to unlock. The 8 are the item's four length bytes and its four value bytes, so a change to the
// body has to change the announced size too.
WireBytes LockRequest(bool lock) { return Joined({HeaderBytes(8, 4), NumbersPacket({lock ? 1u : 0u})}); }

// Status and Close requests are a bare Header with a body size of 0; the second number tells them
// apart.
const WireBytes kStatusRequest = HeaderBytes(0, 3);
const WireBytes kCloseRequest = HeaderBytes(0, 5);

WireBytes ResponseReply(long code) { return NumberReply(static_cast<uint32_t>(code)); }

class ServingTest : public ::testing::Test {
 protected:
  // Both members exist by the time this body runs, so the device can be given the address of a
  // client declared after it.
  ServingTest() { device_.memory = &client_; }

  // Serves the requests; the code serving ended with, 0 when the client
  // closed.
  long Serve(const WireBytes& requests) {
    client_.Feed(requests);
    // Starts at -1 so that the 0 expected below has to come from ServeClient returning, not from
    // the variable's first value.
    long answer = -1;
    const long code = RaisedCode([&] { answer = device_.ServeClient(); });
    if (code == 0) {
      EXPECT_EQ(answer, 0);
    }
    return code;
  }

  ServingTestDevice device_;
  MemorySocket client_;
};

TEST_F(ServingTest, AClientThatOnlyClosesIsAnsweredAndServingEnds) {
  EXPECT_EQ(Serve(kCloseRequest), 0);
  EXPECT_EQ(client_.Sent(), ResponseReply(0));
}

// The five bytes in the request only set how much to read. The data goes back before the result,
// and the lock is taken and released around the single command.
TEST_F(ServingTest, AReadRunsOnTheLocalDeviceAndItsDataThenItsResultGoBack) {
  device_.ScriptRead({1, 2, 3, 4, 5});
  EXPECT_EQ(Serve(Joined({ExecRequest(kGenericRead, WireBytes(5), SDK_EXEC_DATA_IN), kCloseRequest})), 0);
  EXPECT_EQ(client_.Sent(), Joined({DataReply({1, 2, 3, 4, 5}), NumberReply(SDK_EXEC_DONE), ResponseReply(0)}));
  EXPECT_EQ(device_.commands, std::vector<WireBytes>{kGenericRead});
  EXPECT_EQ(device_.CallTexts(), (std::vector<std::string>{"LockDevice", "Read 5", "UnlockDevice"}));
}

// A write has no data to send back, so the result follows at once, without a data reply in front
// of it.
TEST_F(ServingTest, AWriteHandsTheClientsBytesToTheLocalDevice) {
  EXPECT_EQ(Serve(Joined({ExecRequest(kGenericWrite, {9, 8, 7}, SDK_EXEC_DATA_OUT), kCloseRequest})), 0);
  EXPECT_EQ(client_.Sent(), Joined({NumberReply(SDK_EXEC_DONE), ResponseReply(0)}));
  EXPECT_EQ(device_.Writes(), std::vector<WireBytes>{WireBytes({9, 8, 7})});
}

// The client asked for 512 bytes and gets 512 zeros even though the read failed, so the data reply
// keeps its place ahead of the result. The failure travels as that result and does not end
// serving: the Close after it is still answered, and the command's lock is gone.
TEST_F(ServingTest, AFailedReadStillSendsItsDataOfZerosBeforeTheFailure) {
  device_.ScriptFailure("Read", SDK_ERR_COMMAND_FAILED);
  EXPECT_EQ(Serve(Joined({ExecRequest(kGenericRead, WireBytes(512), SDK_EXEC_DATA_IN), kCloseRequest})), 0);
  EXPECT_EQ(client_.Sent(), Joined({DataReply(WireBytes(512, 0)), NumberReply(SDK_EXEC_FAILED), ResponseReply(0)}));
  EXPECT_EQ(device_.GetLockCount(), 0);
}

TEST_F(ServingTest, ARequestInRunLengthFormIsReadInThatForm) {
  EXPECT_EQ(Serve(Joined({ExecRequest(kGenericWrite, WireBytes(300, 0), SDK_EXEC_DATA_OUT, SDK_PACKET_RUN_LENGTH),
                          kCloseRequest})),
            0);
  EXPECT_EQ(device_.Writes(), std::vector<WireBytes>{WireBytes(300, 0)});
}

// The kept status travels as two numbers with the high byte first: -4710 is 0xFFFFED9A, sent as FF
// FF ED 9A, and the read size of 100 as 00 00 00 64. Sending it uses it up, so nothing is kept
// afterwards.
TEST_F(ServingTest, AStatusRequestGetsTheKeptBytesOnce) {
  CommandResult kept;
  kept.SetResult(-4710);
  kept.SetReadSize(100);
  device_.KeepStatusData(kept);
  EXPECT_TRUE(device_.IsStatusKept());
  EXPECT_EQ(Serve(Joined({kStatusRequest, kCloseRequest})), 0);
  EXPECT_EQ(client_.Sent(), Joined({DataReply({0xFF, 0xFF, 0xED, 0x9A, 0, 0, 0, 100}), ResponseReply(0)}));
  EXPECT_FALSE(device_.IsStatusKept());
}

// Records the lock count each time the yield function runs, and answers
// as set.
struct YieldRecord {
  ServingTestDevice* device;
  long answer;
  std::vector<long> lockCounts;
};

// The yield function receives a single long, which here carries the address of the test's record.
// The count is taken before the answer is given, so a run that answers -1 is recorded as well.
long WINAPI RecordingYield(long parameter) {
  auto* record = reinterpret_cast<YieldRecord*>(parameter);
  record->lockCounts.push_back(record->device->GetLockCount());
  return record->answer;
}

class ServingYieldTest : public ServingTest {
 protected:
  ServingYieldTest() {
    // The function and its parameter are both stored as longs, so these casts rely on a long being
    // wide enough for a pointer.
    device_.yieldProc.SetLong(0, reinterpret_cast<long>(&RecordingYield));
    device_.yieldParameter.SetLong(0, reinterpret_cast<long>(&record_));
  }

  YieldRecord record_{&device_, 0, {}};
};

// Each count shows the state left by the requests before it: 0 before the first lock, 1 and 2
// after the locks, 1 after the unlock. The hold still open at Close is released by the end of
// serving, without a request for it.
TEST_F(ServingYieldTest, TwoLocksAndOneUnlockLeaveOneHoldThatEndsWithServing) {
  EXPECT_EQ(Serve(Joined({LockRequest(true), LockRequest(true), LockRequest(false), kCloseRequest})), 0);
  EXPECT_EQ(client_.Sent(), Joined({ResponseReply(0), ResponseReply(0), ResponseReply(0), ResponseReply(0)}));
  // The yield function runs once per request, after its Header came.
  EXPECT_EQ(record_.lockCounts, (std::vector<long>{0, 1, 2, 1}));
  EXPECT_EQ(device_.GetLockCount(), 0) << "the client's last hold is given back when serving ends";
}

TEST_F(ServingYieldTest, AnUnlockWithoutALockIsRefusedAndReleasesNothing) {
  // This hold belongs to the local side, so the device's count is 1 while the client's own share
  // is 0. The refusal therefore has to go by what the client took, not by the device's total, or
  // the unlock would release a hold that is not the client's.
  device_.LockedCall();
  EXPECT_EQ(Serve(Joined({LockRequest(false), kCloseRequest})), 0);
  EXPECT_EQ(client_.Sent(), Joined({ResponseReply(SDK_ERR_LOCK_COUNT), ResponseReply(0)}));
  EXPECT_EQ(device_.GetLockCount(), 1) << "a hold the client did not take stays";
  device_.Unlock();
}

// The failure goes back as the lock's response and serving goes on to the Close. Since no hold was
// gained, the end of serving must not release one either.
TEST_F(ServingYieldTest, ALockThatFailsIsAnsweredWithItsCodeAndHoldsNothing) {
  device_.ScriptFailure("LockDevice", SDK_ERR_DEVICE_LOCKED);
  EXPECT_EQ(Serve(Joined({LockRequest(true), kCloseRequest})), 0);
  EXPECT_EQ(client_.Sent(), Joined({ResponseReply(SDK_ERR_DEVICE_LOCKED), ResponseReply(0)}));
  EXPECT_EQ(device_.GetLockCount(), 0);
}

// The yield function's -1 becomes the code serving ends with. The status request's Header has been
// read by then but is not answered, and the Close behind it stays unread, as the received count
// shows.
TEST_F(ServingYieldTest, AYieldFunctionThatAnswersMinusOneEndsServingAfterTheFirstHeader) {
  record_.answer = -1;
  EXPECT_EQ(Serve(Joined({kStatusRequest, kCloseRequest})), -1);
  EXPECT_TRUE(client_.Sent().empty());
  EXPECT_EQ(record_.lockCounts.size(), 1u);
  EXPECT_EQ(client_.Received(), kStatusRequest.size());
}

// No Close follows the lock, so serving runs out of input and ends with an error. The client's
// hold has to be given back on this path as well as after an orderly Close.
TEST_F(ServingYieldTest, AClientThatVanishesWhileHoldingALockLeavesNone) {
  EXPECT_EQ(Serve(LockRequest(true)), SDK_ERR_NET_CLOSED);
  EXPECT_EQ(device_.GetLockCount(), 0);
}

struct RefusedRequestCase {
  std::string name;
  WireBytes request;
  long code;
};

class RefusedRequest : public ServingTest, public ::testing::WithParamInterface<RefusedRequestCase> {};

// The Close behind each request shows that serving really stopped: had the request been passed
// over, the Close would have been answered and the code would be 0. The refused client gets no
// response at all, and no command reaches the device.
TEST_P(RefusedRequest, EndsServingWithItsCode) {
  EXPECT_EQ(Serve(Joined({GetParam().request, kCloseRequest})), GetParam().code);
  EXPECT_TRUE(client_.Sent().empty());
  EXPECT_TRUE(device_.commands.empty());
}

// Each item costs four length bytes plus its content. The Exec bodies announced as 37 bytes hold
// five items, 20 bytes of lengths and 4 + 4 + 4 + 4 + 1 of content, so their size is right and the
// refusal must come from the missing data or the oversized read. The 5 of the odd lock is likewise
// correct for a one-byte item; its width is what is refused.
const RefusedRequestCase kRefusedRequests[] = {
    {"AReply", Joined({HeaderBytes(8, 0), NumbersPacket({0})}), SDK_ERR_NET_UNEXPECTED},
    {"AConnection", HeaderBytes(0, 2), SDK_ERR_NET_UNEXPECTED},
    {"AStatusRequestWithABody", Joined({HeaderBytes(8, 3), NumbersPacket({0})}), SDK_ERR_NET_UNEXPECTED},
    {"AnUnknownRequestWithABody", Joined({HeaderBytes(8, 9), NumbersPacket({0})}), SDK_ERR_NET_UNEXPECTED},
    {"AHeaderOfOtherWidths", Joined({WireItem({0}), WireItem(Le32(5)), WireItem(Le32(0))}), SDK_ERR_NET_UNEXPECTED},
    {"AnExecWhoseBodyIsNotItsAnnouncedSize",
     Joined({HeaderBytes(40, 1), CSocketPacketExec(kGenericRead, WireBytes(4), SDK_EXEC_DATA_IN).Serialise(true)}),
     SDK_ERR_NET_UNEXPECTED},
    {"AnExecWithoutItsData",
     Joined({HeaderBytes(37, 1), WireItem(Le32(4)), WireItem(kGenericWrite), WireItem(Le32(3)), WireItem(Le32(0)),
             WireItem({SDK_EXEC_DATA_OUT})}),
     SDK_ERR_NET_UNEXPECTED},
    {"AReadPastTheLargestItem",
     Joined({HeaderBytes(37, 1), WireItem(Le32(4)), WireItem(kGenericRead), WireItem(Le32(SDK_PACKET_MAX_ITEM + 1)),
             WireItem(Le32(0)), WireItem({SDK_EXEC_DATA_IN})}),
     SDK_ERR_NET_UNEXPECTED},
    {"ALockOfAnotherWidth", Joined({HeaderBytes(5, 4), WireItem({1})}), SDK_ERR_NET_UNEXPECTED},
    {"AnUnknownCompressionMode", Joined({HeaderBytes(8, 4, 3), NumbersPacket({1})}), SDK_ERR_NET_PROTOCOL},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRequest, ::testing::ValuesIn(kRefusedRequests),
                         [](const auto& test) { return test.param.name; });

// The same type 9 is refused when it announces a body; with a size of 0 there is nothing to skip,
// and serving continues with the next Header.
TEST_F(ServingTest, AnUnknownRequestWithoutBodyIsPassedOver) {
  EXPECT_EQ(Serve(Joined({HeaderBytes(0, 9), kCloseRequest})), 0);
  EXPECT_EQ(client_.Sent(), ResponseReply(0));
}

// ---- Over TCP, with the serving program's part ----

class ServingOverTcp : public ::testing::Test {
 protected:
  // The device attached to a client's connection, as the serving program
  // hands it over, to serve the local device "SCSI 3".
  void Attach(ServingTestDevice& device, long timeout = 0) {
    // Connecting before accepting works on one thread because the connection waits in the
    // listener's queue until Accept takes it.
    client_.Connect(inet_addr(kSharingAddress), listener_.ConfiguredPort());
    device.socketHandle.SetLong(0, static_cast<long>(listener_.Accept()));
    device.socketTimeout.SetLong(0, timeout);
    device.connectionInfo.SetAscii("SCSI 3");
    EXPECT_EQ(device.ServeAttach(), 0);
  }

  WinsockScope winsock_;
  LoopbackListener listener_;
  CSDKWindowsSocket client_;
};

TEST_F(ServingOverTcp, AttachingAdoptsTheSocketAndSelectsTheLocalDeviceOnAnOpenTransport) {
  ServingTestDevice device;
  Attach(device);
  EXPECT_TRUE(device.IsServing());
  EXPECT_FALSE(device.IsNetworkMode()) << "the serving end drives a local device";
  // A second attach selects the local device again but must not reopen the transport, hence one
  // Open and two Selects below.
  device.ServeAttach();
  const std::vector<std::string> calls = device.CallTexts();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Open 0"), 1) << "the transport is opened once";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Select SCSI 3"), 2);
  // The adopted socket is the conversation.
  client_.SendTyped(nullptr, SocketPacketType::Close, SDK_PACKET_PLAIN);
  EXPECT_EQ(device.ServeClient(), 0);
  // Starts at -1, so a result of 0 can only have been read from the reply.
  CSocketPacketResponse answer(-1);
  client_.ReceiveTyped(answer);
  EXPECT_EQ(answer.GetResult(), 0);
}

// The time-out is set in seconds and the clock counts milliseconds: 3 has to end serving after
// 3000 and by 4000. The virtual clock starts once the device is attached, so connecting does not
// count towards the wait.
TEST_F(ServingOverTcp, ASilentClientEndsServingJustPastTheTimeOut) {
  ServingTestDevice device;
  Attach(device, 3);
  zefwin::ScopedVirtualClock clock(0);
  EXPECT_EQ(RaisedCode([&] { device.ServeClient(); }), SDK_ERR_NET_TIMEOUT);
  EXPECT_GT(GetTickCount(), 3000u);
  EXPECT_LE(GetTickCount(), 4000u);
}

// A time-out of 0 does not mean waiting for ever: the idle limit, also in seconds, takes its place
// with the same margin of one second.
TEST_F(ServingOverTcp, WithoutATimeOutAClientMayRestUpToTheIdleLimit) {
  ServingTestDevice device;
  Attach(device);
  zefwin::ScopedVirtualClock clock(0);
  EXPECT_EQ(RaisedCode([&] { device.ServeClient(); }), SDK_ERR_NET_TIMEOUT);
  EXPECT_GT(GetTickCount(), SDK_NET_IDLE_TIMEOUT * 1000);
  EXPECT_LE(GetTickCount(), SDK_NET_IDLE_TIMEOUT * 1000 + 1000);
}

// ---- A client and a serving end in one program ----

TEST_F(ServingOverTcp, AClientsCommandsStatusAndLocksAreServedByTheLocalDevice) {
  TempRoot root;
  ServingTestDevice serving;
  serving.ScriptRead({0x10, 0x20, 0x30});
  ConnectionRequest request;
  // The serving end needs its own thread, since the client's calls below wait for its replies. The
  // scripted read is set before the thread starts, and the request it fills in is looked at after
  // Join.
  PeerThread program([&] {
    serving.socketHandle.SetLong(0, static_cast<long>(AcceptConversation(listener_, request)));
    serving.connectionInfo.SetAscii("SCSI 3");
    serving.ServeAttach();
    serving.ServeClient();
  });
  ClientTestDevice client;
  client.Select((std::string(SDK_NETWORK_NAME_PREFIX) + listener_.ConnectionText("SCAN")).c_str());
  ASSERT_TRUE(client.IsNetworkMode());

  WireBytes read(3);
  client.ExecSti(kGenericRead, 4, read, SDK_DIR_IN);
  EXPECT_EQ(read, (WireBytes{0x10, 0x20, 0x30}));
  WireBytes written = {1, 2};
  client.ExecSti(kGenericWrite, 4, written, SDK_DIR_OUT);
  EXPECT_EQ(client.LockRemote(true), 0);
  // The count can be read from this thread because LockRemote has returned with the answer, so the
  // serving end has already dealt with the lock.
  EXPECT_EQ(serving.GetLockCount(), 1);
  EXPECT_EQ(client.LockRemote(false), 0);
  EXPECT_EQ(serving.GetLockCount(), 0);
  // An unlock beyond the client's own locks is raised as an error here rather than returned like
  // the 0 of the calls before.
  EXPECT_EQ(RaisedCode([&] { client.LockRemote(false); }), SDK_ERR_LOCK_COUNT);
  // Closing the conversation is what lets ServeClient return; it has to come before Join, which
  // waits for the serving thread.
  client.Deselect();

  EXPECT_EQ(program.Join(), 0) << "serving ended when the client closed";
  EXPECT_EQ(request.share, "SCAN");
  EXPECT_EQ(serving.commands, (std::vector<WireBytes>{kGenericRead, kGenericWrite}));
  EXPECT_EQ(serving.Writes(), std::vector<WireBytes>{written});
}

}  // namespace
}  // namespace zeftest
