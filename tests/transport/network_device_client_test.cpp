// The network device as a client: the stored network scanner entries in
// the device list, connection texts, selecting a shared scanner with the
// entry's user name, the names and settings that refuse a selection, and
// the remote device's commands and status byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/sdkridevar.h"
#include "include/sdknetdev.h"
#include "memory_socket.h"
#include "network_test_devices.h"
#include "scsi_test_bus.h"
#include "sharing_bytes.h"
#include "sharing_loopback.h"
#include "support/temp_root.h"
#include "transport/sdkgeneric.h"
#include "win32/clock.h"
#include "win32/path.h"

namespace zeftest {
namespace {

// A device name as the list gives it, for a connection text.
std::string NetworkName(const std::string& connection) { return std::string(SDK_NETWORK_NAME_PREFIX) + connection; }

// Gives each test its own file root, sockets and client device, and helpers that store network
// scanner entries where the device looks for them. Members are destroyed in reverse order, so the
// device goes while the sockets and the root still exist.
class NetworkClientTest : public TransportBusTest {
 protected:
  // Entry n of the driver's section: the title and the user name.
  void StoreEntry(long n, const std::string& title, const std::string& user) {
    char key[64];
    // The number is padded to three digits, so entry 1 is stored under "Network.Connection/001".
    std::snprintf(key, sizeof key, "Network.Connection/%03ld", n);
    RidevarWriteString(section_.c_str(), key, title.c_str());
    std::snprintf(key, sizeof key, "Network.UserName/%03ld", n);
    // The user name is written even when it is empty, because an entry that lacks this key ends
    // the device list.
    RidevarWriteString(section_.c_str(), key, user.c_str());
  }
  // The title under which a network scanner's entry is stored.
  std::string Title(const std::string& connection) const { return section_ + " on " + NetworkName(connection); }

  TempRoot root_;
  WinsockScope winsock_;
  const std::string section_ = GetModuleBaseName();
  ClientTestDevice device_;
};

// ---- The device list ----

TEST_F(NetworkClientTest, StoredEntriesFollowTheLocalDevicesUnderTheirNetworkNames) {
  // Entries 2 and 3 are passed over, one for its empty title and one for a title that names no
  // network scanner, and the search goes on to entry 4. Only a missing entry stops it.
  StoreEntry(1, Title("10.0.0.5:5000\\SCAN"), "");
  StoreEntry(2, "", "");
  StoreEntry(3, "a local note", "x");
  StoreEntry(4, Title("\\\\PC\\SCAN"), "bob");
  // Entry 5 is missing: entry 6 is never reached.
  StoreEntry(6, Title("10.0.0.6:5000\\LATE"), "");
  const Listing expected{{"Network - 10.0.0.5:5000\\SCAN", ""}, {"Network - \\\\PC\\SCAN", ""}};
  EXPECT_EQ(Enumerate(device_), expected);
  EXPECT_EQ(Enumerate(device_), expected) << "a reset starts the entries again";
}

TEST_F(NetworkClientTest, AnEntryWithoutItsUserNameEndsTheList) {
  StoreEntry(1, Title("10.0.0.5:5000\\SCAN"), "");
  // Written directly because StoreEntry would add the user name too. Entry 1 has an empty name and
  // is listed; entry 2 has none at all, which hides entry 3 as well.
  RidevarWriteString(section_.c_str(), "Network.Connection/002", Title("10.0.0.6:5000\\TWO").c_str());
  StoreEntry(3, Title("10.0.0.7:5000\\THREE"), "");
  EXPECT_EQ(Enumerate(device_), (Listing{{"Network - 10.0.0.5:5000\\SCAN", ""}}));
}

TEST_F(NetworkClientTest, WhileNetworkingIsOffNoEntryIsListedAndNoneIsSelected) {
  StoreEntry(1, Title("10.0.0.5:5000\\SCAN"), "");
  device_.disableNetworking.SetLong(0, 1);
  EXPECT_TRUE(Enumerate(device_).empty());
  // Set beforehand so that the 0 checked below shows the refused selection clearing the flag, not
  // a flag that was never set.
  device_.SetStateFlag(1);
  EXPECT_EQ(RaisedCode([&] { device_.Select("Network - 10.0.0.5:5000\\SCAN"); }), SDK_ERR_NET_DISABLED);
  EXPECT_FALSE(device_.IsNetworkMode());
  EXPECT_EQ(device_.GetStateFlag(), 0);
}

TEST_F(NetworkClientTest, CitrixIsRefusedWithoutItsSupportAndOutsideAnIcaSession) {
  EXPECT_EQ(RaisedCode([&] { device_.Select(SDK_CITRIX_NAME); }), SDK_ERR_NET_DISABLED);
  device_.supportsCitrix.SetLong(0, 1);
  // The channel cannot be opened at the console.
  EXPECT_EQ(RaisedCode([&] { device_.Select(SDK_CITRIX_NAME); }), -1);
  // Citrix support is still on at this point, so the refusal shows that switching networking off
  // takes precedence over it.
  device_.disableNetworking.SetLong(0, 1);
  EXPECT_EQ(RaisedCode([&] { device_.Select(SDK_CITRIX_NAME); }), SDK_ERR_NET_DISABLED);
  EXPECT_FALSE(device_.IsNetworkMode());
}

// ---- Connection texts ----

struct ParseCase {
  std::string name;
  std::string text;
  // With true a computer name is only split off, leaving address and port at 0. With false its
  // share settings are looked up as well, and the parse fails if they cannot be found.
  bool noLookup;
  // What the parser answers: 0 when the text was taken, -1 when the computer's settings could not
  // be used.
  long result;
  std::string address;  // dotted, or "" for 0
  uint32_t port;
  std::string share;
  std::string computer;
};

class ConnectionTexts : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ConnectionTexts, SplitIntoAddressPortShareAndComputer) {
  TempRoot root;
  WinsockScope winsock;
  const ParseCase& c = GetParam();
  // Address, port and share start with stale values, so a result the parser forgets to set shows
  // up, also in the rows that fail.
  uint32_t address = 7;
  uint32_t port = 7;
  std::string share = "old";
  std::string computer;
  EXPECT_EQ(SDKNetworkDevC::ParseNetworkConnection(c.text.c_str(), address, port, share, &computer, c.noLookup),
            c.result);
  // inet_addr gives network byte order, so the parser's address is expected in that form too.
  EXPECT_EQ(address, c.address.empty() ? 0u : inet_addr(c.address.c_str()));
  EXPECT_EQ(port, c.port);
  EXPECT_EQ(share, c.share);
  EXPECT_EQ(computer, c.computer);
}

const ParseCase kParseCases[] = {
    {"AddressPortShare", "10.0.0.5:5000\\SCAN", false, 0, "10.0.0.5", 5000, "SCAN", ""},
    {"AddressWithoutShare", "10.0.0.5:5000", false, 0, "10.0.0.5", 5000, "", ""},
    {"AddressWithoutPort", "10.0.0.5:\\SCAN", false, 0, "10.0.0.5", 0, "SCAN", ""},
    {"PortPastTheLargest", "10.0.0.5:70000\\SCAN", false, 0, "10.0.0.5", 0, "SCAN", ""},
    {"ComputerWithoutLookup", "\\\\PC\\SCAN", true, 0, "", 0, "SCAN", "PC"},
    {"ComputerWithoutShare", "\\\\PC", true, 0, "", 0, "", "PC"},
    {"TooShort", "ab", true, 0, "", 0, "", ""},
    // Without a share settings file there is no port, and the text is not split.
    {"ComputerWithoutShareSettings", "\\\\PC\\SCAN", false, -1, "", 0, "", ""},
    {"AddressWithoutColonIsAComputer", "10.0.0.5\\SCAN", false, -1, "", 0, "", ""},
    // A share settings path must stay on the computer's share.
    {"ShareClimbingOut", "\\\\PC\\..", false, -1, "", 0, "", ""},
    {"ShareWithADrive", "\\\\PC\\C:", false, -1, "", 0, "", ""},
};

// The name field becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionTexts, ::testing::ValuesIn(kParseCases),
                         [](const auto& test) { return test.param.name; });

// ---- Selection ----

class RefusedName : public NetworkClientTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedName, IsRefusedAsAnUnusableNetworkName) {
  EXPECT_EQ(RaisedCode([&] { device_.Select(NetworkName(GetParam()).c_str()); }), SDK_ERR_BAD_NETWORK_NAME);
  EXPECT_FALSE(device_.IsNetworkMode());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedName,
                         ::testing::Values("10.0.0.5\\SCAN", "127.0.0.40:0\\SCAN", "127.0.0.40:5000\\",
                                           "127.0.0.40:5000", "127.0.0.40:99999\\SCAN", "300.1.1.1:5000\\SCAN",
                                           ":5000\\SCAN", "\\\\NOWHERE\\SCAN"));

TEST_F(NetworkClientTest, SelectingConnectsAndAsksForTheShareUnderTheEntrysUserName) {
  LoopbackListener listener;
  const std::string connection = listener.ConnectionText("SCAN");
  // The first entry names another connection. If the device took the user of the first entry it
  // found, the request would carry "bob" instead of "anna".
  StoreEntry(1, Title("10.0.0.9:5000\\OTHER"), "bob");
  StoreEntry(2, Title(connection), "anna");
  ConnectionRequest request;
  WireBytes closeRequest(24);
  // The serving end needs a thread of its own, because Select and Deselect wait for its answers on
  // this one.
  PeerThread program([&] {
    CSDKWindowsSocket served;
    served.SetHandle(AcceptConversation(listener, request));
    served.ReceiveExact(closeRequest, 0);
    // Answering the close request lets Deselect finish at once instead of waiting for its time to
    // run out.
    CSocketPacketResponse answer(0);
    served.SendTyped(&answer, SocketPacketType::Reply, SDK_PACKET_PLAIN);
  });
  device_.SetStateFlag(1);
  device_.Select(NetworkName(connection).c_str());
  EXPECT_TRUE(device_.IsNetworkMode());
  EXPECT_EQ(device_.GetStateFlag(), 0);
  EXPECT_TRUE(device_.MatchInquiry("FFFF", "11", 2)) << "a remote device matches without looking";
  device_.Deselect();
  // The thread fills in request and closeRequest, so they may be read only after the join.
  EXPECT_EQ(program.Join(), 0);
  EXPECT_EQ(request.share, "SCAN");
  EXPECT_EQ(request.user, "anna");
  EXPECT_EQ(closeRequest, HeaderBytes(0, 5));
  uint8_t byte = 0;
  EXPECT_EQ(RaisedCode([&] { device_.ExecuteRemoteCommand(kGenericRead, 4, {&byte, 1}, SDK_DIR_IN); }),
            SDK_ERR_NET_NO_SOCKET)
      << "the conversation ended with the deselection";
}

TEST_F(NetworkClientTest, WithoutAStoredEntryTheUserNameIsEmpty) {
  LoopbackListener listener;
  // The user starts as "unset", so the empty name checked below must have come from the connection
  // request.
  ConnectionRequest request{"", "unset"};
  PeerThread program([&] { closesocket(AcceptConversation(listener, request)); });
  device_.Select(NetworkName(listener.ConnectionText("SCAN")).c_str());
  EXPECT_EQ(program.Join(), 0);
  EXPECT_EQ(request.user, "");
}

// The port is found in two steps. zefnets.ini on the selected share names the settings file in
// ZefNetINILoc, and that file holds the Port Number. The name itself is resolved through the host
// address set below.
TEST_F(NetworkClientTest, AComputerNameTakesItsPortFromTheSharedSettings) {
  LoopbackListener listener;
  // The computer's shares, as this computer's paths reach them.
  const std::string saved = zefwin::CurrentDirectory();
  zefwin::SetCurrentWindowsDirectory("C:\\");
  root_.WriteFile("SCANHOST/SCAN/zefnets.ini", "[Settings]\nZefNetINILoc=\\\\SCANHOST\\ZEFSHARE\\zefshare.ini\n");
  root_.WriteFile("SCANHOST/ZEFSHARE/zefshare.ini",
                  "[Options]\nPort Number=" + std::to_string(listener.ConfiguredPort()) + "\n");
  ASSERT_TRUE(zefwin::SetHostAddress("SCANHOST", kSharingAddress));
  ConnectionRequest request;
  PeerThread program([&] { closesocket(AcceptConversation(listener, request)); });
  // The code is kept and checked at the end, so that the thread is joined and the settings are put
  // back first.
  const long code = RaisedCode([&] { device_.Select("Network - \\\\SCANHOST\\SCAN"); });
  // If Select failed before connecting, the thread would still be waiting on the listener, and the
  // join with it.
  listener.Close();
  EXPECT_EQ(program.Join(), 0);
  // The directory and the host addresses were set outside the fixture, so the fixture's own
  // cleanup does not cover them.
  zefwin::SetCurrentWindowsDirectory(saved);
  zefwin::ClearHostAddresses();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(request.share, "SCAN");
}

// The serving end's code reaches the caller unchanged, and the device is left out of network mode
// as if nothing had been selected.
TEST_F(NetworkClientTest, ARefusedConnectionEndsTheSelectionWithTheServingEndsCode) {
  LoopbackListener listener;
  ConnectionRequest request;
  PeerThread program([&] { closesocket(AcceptConversation(listener, request, -4538)); });
  EXPECT_EQ(RaisedCode([&] { device_.Select(NetworkName(listener.ConnectionText("SCAN")).c_str()); }), -4538);
  EXPECT_EQ(program.Join(), 0);
  EXPECT_FALSE(device_.IsNetworkMode());
}

TEST_F(NetworkClientTest, AnotherGreetingEndsTheSelectionAsAWrongHello) {
  LoopbackListener listener;
  PeerThread stranger([&] {
    CSDKWindowsSocket served;
    served.SetHandle(listener.Accept());
    CSocketPacketData hello;
    // The device's hello is read first, so the conversation fails on the text of the answer and
    // not on a connection closed early.
    served.ReceivePacket(hello);
    served.SendString("SOMEONE ELSE ENTIRELY!");
  });
  EXPECT_EQ(RaisedCode([&] { device_.Select(NetworkName(listener.ConnectionText("SCAN")).c_str()); }),
            SDK_ERR_NET_HELLO);
  EXPECT_EQ(stranger.Join(), 0);
  EXPECT_FALSE(device_.IsNetworkMode());
}

// The accepted socket stays open and silent until the end of the test. Were it closed earlier,
// Deselect could end on the lost connection and the wait would not be tested.
TEST_F(NetworkClientTest, ADeselectionThatGetsNoAnswerEndsAfterASecond) {
  LoopbackListener listener;
  ConnectionRequest request;
  SOCKET silent = INVALID_SOCKET;
  PeerThread program([&] { silent = AcceptConversation(listener, request); });
  device_.Select(NetworkName(listener.ConnectionText("SCAN")).c_str());
  ASSERT_EQ(program.Join(), 0);
  // The virtual clock starts at 0 only after the connection is made, so the tick count below is
  // the time Deselect itself waited: more than 1000 ms and at most 2000.
  zefwin::ScopedVirtualClock clock(0);
  device_.Deselect();
  EXPECT_GT(GetTickCount(), 1000u);
  EXPECT_LE(GetTickCount(), 2000u);
  closesocket(silent);
}

// ---- Remote commands and status, byte for byte ----

class RemoteCommandTest : public NetworkClientTest {
 protected:
  // Commands now go through the memory socket. No conversation is opened first, so the bytes sent
  // are those of the command alone and the replies can be fed in advance.
  RemoteCommandTest() { device_.memory = &socket_; }

  MemorySocket socket_;
};

TEST_F(RemoteCommandTest, AReadSendsItsExecAndTakesTheDataThatComesBack) {
  WireBytes reply(100);
  for (size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<uint8_t>(i + 1);
  // The data come before the result, which is the order in which the command reads them.
  socket_.Feed(Joined({DataReply(reply), NumberReply(SDK_EXEC_DONE)}));
  WireBytes buffer(100);
  device_.ExecuteRemoteCommand(kGenericRead, 4, buffer, SDK_DIR_IN);
  EXPECT_EQ(buffer, reply);
  // The request is compared with 100 zero bytes, which is what the buffer held before the reply
  // overwrote it.
  EXPECT_EQ(socket_.Sent(), ExecRequest(kGenericRead, WireBytes(100), SDK_EXEC_DATA_IN));
  // The driver's status check is called on success too, once and with 0.
  EXPECT_EQ(device_.checkedCodes, std::vector<long>{0});
}

TEST_F(RemoteCommandTest, AWriteCarriesItsDataAndReadsOnlyTheResult) {
  socket_.Feed(NumberReply(SDK_EXEC_DONE));
  WireBytes data = {9, 8, 7};
  device_.ExecuteRemoteCommand(kGenericWrite, 4, data, SDK_DIR_OUT);
  EXPECT_EQ(socket_.Sent(), ExecRequest(kGenericWrite, data, SDK_EXEC_DATA_OUT));
  // The whole result was read and nothing beyond it, so the next command would start at a clean
  // reply.
  EXPECT_EQ(socket_.Received(), NumberReply(1).size());
}

// 99 bytes arrive where 100 were asked for. The length is checked before anything is copied, so
// the buffer keeps its 0xEE fill.
TEST_F(RemoteCommandTest, ReplyDataOfAnotherLengthIsRefusedAndEndsTheConversation) {
  socket_.Feed(Joined({DataReply(WireBytes(99, 5)), NumberReply(SDK_EXEC_DONE)}));
  WireBytes buffer(100, 0xEE);
  EXPECT_EQ(RaisedCode([&] { device_.ExecuteRemoteCommand(kGenericRead, 4, buffer, SDK_DIR_IN); }),
            SDK_ERR_NET_BAD_LENGTH);
  EXPECT_EQ(buffer, WireBytes(100, 0xEE)) << "nothing of the wrong reply is taken";
  EXPECT_TRUE(socket_.IsClosed()) << "the result left unread would be taken for the next answer";
}

struct ResultCase {
  // The number as the serving end sends it, before it is turned into an SDK code.
  uint32_t result;
  long checked;  // the code the driver's status check was given
  // What the caller sees after the device's check; 0 when it lets the code pass.
  long raised;
};

class RemoteResult : public RemoteCommandTest, public ::testing::WithParamInterface<ResultCase> {};

// The result is not raised directly but mapped to a code and handed to the device's own check,
// which may replace it. SDK_EXEC_FAILED becomes SDK_ERR_COMMAND_FAILED, and the test device raises
// kDeviceCommandFailed for that. A result of 0 is no success here: it stands for a request still
// pending.
TEST_P(RemoteResult, ReachesTheDriversOwnStatusCheck) {
  socket_.Feed(NumberReply(GetParam().result));
  WireBytes data = {1};
  EXPECT_EQ(RaisedCode([&] { device_.ExecuteRemoteCommand(kGenericWrite, 4, data, SDK_DIR_OUT); }),
            GetParam().raised);
  EXPECT_EQ(device_.checkedCodes, std::vector<long>{GetParam().checked});
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteResult,
                         ::testing::Values(ResultCase{SDK_EXEC_DONE, 0, 0},
                                           ResultCase{SDK_EXEC_FAILED, SDK_ERR_COMMAND_FAILED, kDeviceCommandFailed},
                                           ResultCase{0, SDK_ERR_REQUEST_PENDING, SDK_ERR_REQUEST_PENDING},
                                           ResultCase{2, SDK_ERR_REQUEST_ABORTED, SDK_ERR_REQUEST_ABORTED}));

// With a length of 0 the top three bits of the first byte decide. 0x08 is in group 0, which has
// 6-byte commands, so the two 0xAA bytes behind it are not sent. 0x60 is in group 3, which has no
// fixed length, and the command is refused.
TEST_F(RemoteCommandTest, ACommandLengthLeftToTheGroupCodeIsSettledBeforeSending) {
  socket_.Feed(NumberReply(SDK_EXEC_DONE));
  const WireBytes read6 = {0x08, 0, 0, 0, 0, 0, 0xAA, 0xAA};
  device_.ExecuteRemoteCommand(read6, 0, {}, SDK_DIR_NONE);
  EXPECT_EQ(socket_.Sent(), ExecRequest(WireBytes(read6.begin(), read6.begin() + 6), {}, SDK_EXEC_NO_DATA));
  // A fresh socket, since the first one already holds the bytes of the earlier command.
  MemorySocket untouched;
  device_.memory = &untouched;
  const WireBytes group3 = {0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(RaisedCode([&] { device_.ExecuteRemoteCommand(group3, 0, {}, SDK_DIR_NONE); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_TRUE(untouched.Sent().empty());
}

// The block holds 8 bytes, so the last two of the 10 received are dropped without an error. Data
// for a read command are treated more strictly: there another length ends the conversation.
TEST_F(RemoteCommandTest, TheStatusRequestFillsTheBlockWithAtMostItsLength) {
  socket_.Feed(DataReply({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  CommandResult block;
  device_.FetchRemoteStatus(block);
  EXPECT_EQ(socket_.Sent(), HeaderBytes(0, 3));
  EXPECT_EQ(WireBytes(block.GetBytes().begin(), block.GetBytes().end()), (WireBytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Only a header arrives. The memory socket then has no bytes left and raises SDK_ERR_NET_CLOSED in
// the middle of the reply, and the device closes its own end as well.
TEST_F(RemoteCommandTest, AServingEndThatClosesMidwayEndsTheCommand) {
  socket_.Feed(HeaderBytes(104, 0));
  WireBytes buffer(100);
  EXPECT_EQ(RaisedCode([&] { device_.ExecuteRemoteCommand(kGenericRead, 4, buffer, SDK_DIR_IN); }), SDK_ERR_NET_CLOSED);
  EXPECT_TRUE(socket_.IsClosed());
}

}  // namespace
}  // namespace zeftest
