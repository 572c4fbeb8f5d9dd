// The module as the ICA client machine's virtual driver: the entry table
// its loader gives the engine, the sizes its information entries answer,
// its opening of the channel, the pieces it hands the engine when polled,
// and the conversation its request thread answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "citrix_bytes.h"
#include "citrix/ica_connection.h"
#include "citrix/wfapi.h"
#include "support/raised_code.h"
#include "transport/sdkchannel.h"
#include "transport/sdkcitrixclient.h"
#include "transport/sdkcitrixlocal.h"
#include "transport/sdkcitrixsocket.h"

// Declared by hand with C linkage, so that the tests can call it directly and also pass it to
// IcaConnection.
extern "C" int Load(IcaDriverLink* link);

namespace {

using Bytes = std::vector<uint8_t>;
using zeftest::CitrixLengthWord;

// The buffer has to start empty, because MakeVirtualChannelName leaves text that is already there
// untouched. Seven capitals and the NUL fill its eight bytes.
std::string ChannelName() {
  char name[8] = "";
  MakeVirtualChannelName(name);
  return name;
}

// The module's entries, called as the engine calls them, without an
// engine: the instance is made by the first and destroyed at the end.
class CitrixEntries : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so Load fills a link_ that starts zeroed.
  CitrixEntries() { EXPECT_EQ(Load(&link_), ICA_OK); }
  ~CitrixEntries() override {
    uint16_t size = 0;
    // Existing() is asked without an object, so an instance that outlived close would still be
    // found by later tests in the same process.
    link_.entries->close(&driver_, nullptr, &size);
    EXPECT_EQ(CCitrixClient::Existing(), nullptr);
  }
  IcaDriverLink link_{};
  IcaVirtualDriver driver_{1u << 5, nullptr, 0};
};

TEST_F(CitrixEntries, TheLoaderGivesTheEightEntriesAndUnloadTakesThemBack) {
  EXPECT_EQ(link_.entryCount, ICA_DRIVER_ENTRY_COUNT);
  ASSERT_NE(link_.entries, nullptr);
  // A second link is loaded and unloaded here, which leaves link_ intact for the close call in the
  // destructor.
  IcaDriverLink again{};
  EXPECT_EQ(link_.entries->load(&again), ICA_OK);
  EXPECT_EQ(again.entries, link_.entries);
  EXPECT_EQ(link_.entries->unload(&again), ICA_OK);
  EXPECT_EQ(again.entryCount, 0u);
  EXPECT_EQ(again.entries, nullptr);
  EXPECT_EQ(again.driverData, nullptr);
}

TEST_F(CitrixEntries, TheInformationRecordNeedsFiftyBytes) {
  struct Case {
    uint16_t room;
    int answer;
  } cases[] = {{49, ICA_BUFFER_TOO_SMALL}, {50, ICA_OK}, {64, ICA_OK}};
  for (const Case& c : cases) {
    uint8_t buffer[64] = {};
    IcaInfoRecord record{buffer, c.room};
    uint16_t size = 0;
    EXPECT_EQ(link_.entries->info(&driver_, &record, &size), c.answer) << c.room;
    // The needed size is reported on failure too: with room for 49 bytes the call is refused, yet
    // the caller learns how much to offer.
    EXPECT_EQ(record.byteCount, sizeof(IcaDriverInfo)) << c.room;
    EXPECT_EQ(size, 8) << c.room;
    if (c.answer != ICA_OK) continue;
    IcaDriverInfo info;
    // Copied rather than cast, since a byte array need not be aligned for the record.
    std::memcpy(&info, buffer, sizeof info);
    EXPECT_EQ(info.byteCount, 50);
    EXPECT_EQ(info.moduleClass, ICA_MODULE_CLASS_VIRTUAL_DRIVER);
    EXPECT_EQ(info.channelMask, driver_.channelMask);
    EXPECT_STREQ(info.hostModuleName, "ICA");
  }
  uint16_t size = 0;
  // A missing record and a record without a buffer get the same answer, although the second one
  // claims enough room.
  EXPECT_EQ(link_.entries->info(&driver_, nullptr, &size), ICA_MISSING_POINTER);
  IcaInfoRecord noBuffer{nullptr, 50};
  EXPECT_EQ(link_.entries->info(&driver_, &noBuffer, &size), ICA_MISSING_POINTER);
}

TEST_F(CitrixEntries, TheLastErrorNeedsItsWholeRecordAndOtherClassesReportSixteenBytes) {
  driver_.lastError = -4639;
  // One byte decides the first two cases: 291 is refused with size 0, 292 succeeds. Class 3
  // succeeds with no room at all, so the room check belongs to the last-error class.
  struct Case {
    uint16_t infoClass;
    uint16_t room;
    int answer;
    uint16_t size;
  } cases[] = {
      {ICA_VD_LAST_ERROR, 291, ICA_BUFFER_TOO_SMALL, 0},
      {ICA_VD_LAST_ERROR, 292, ICA_OK, 292},
      {3, 0, ICA_OK, 16},
  };
  for (const Case& c : cases) {
    // Starts with a code and text that differ from the expected ones, so the checks below pass
    // only if the query overwrote both.
    IcaLastError error{1, "x"};
    IcaQueryRecord record{c.infoClass, &error, c.room, 0};
    uint16_t size = 0;
    EXPECT_EQ(link_.entries->query(&driver_, &record, &size), c.answer) << c.infoClass << "/" << c.room;
    EXPECT_EQ(size, c.size) << c.infoClass << "/" << c.room;
    // The contents are checked only where the reported size covers the whole record; the refused
    // query and class 3 skip this.
    if (c.size == sizeof error) {
      EXPECT_EQ(error.code, -4639);
      EXPECT_STREQ(error.message, "");
    }
  }
}

TEST_F(CitrixEntries, APollWithNothingQueuedHasNothingToSend) {
  uint16_t size = 0;
  EXPECT_EQ(link_.entries->poll(&driver_, nullptr, &size), ICA_NOTHING_TO_SEND);
  EXPECT_EQ(link_.entries->set(&driver_, nullptr, &size), ICA_OK);
}

// ---- Over an engine ----

// The module loaded by a client engine whose WinStation driver writes at
// most `wdMaximum` bytes; the session side reads and writes the channel.
class CitrixClientMachine : public ::testing::Test {
 protected:
  // With the default of 9, the 4-byte header leaves 5 bytes for each piece, so a greeting already
  // spans several writes.
  explicit CitrixClientMachine(uint16_t wdMaximum = 9) : connection_(&Load, {wdMaximum, "MACHINE7"}) {}
  ~CitrixClientMachine() override {
    // Closed before the engine disconnects, and only if Connect got as far as opening it; a test
    // that uses its own session object leaves channel_ null.
    if (channel_) WFVirtualChannelClose(channel_);
    connection_.Disconnect();
  }

  void Connect() {
    ASSERT_EQ(connection_.Connect(), ICA_OK);
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // throughout the open call.
    channel_ = WFVirtualChannelOpen(WF_CURRENT_SERVER, WF_CURRENT_SESSION, const_cast<char*>(ChannelName().c_str()));
    ASSERT_NE(channel_, nullptr);
  }
  void Write(const Bytes& bytes) {
    ULONG written = 0;
    ASSERT_TRUE(WFVirtualChannelWrite(channel_, reinterpret_cast<LPSTR>(const_cast<uint8_t*>(bytes.data())),
                                      static_cast<ULONG>(bytes.size()), &written));
  }
  // A framed message as the session side sends it, in pieces of `piece`.
  void WriteMessage(const Bytes& message, size_t piece) {
    // The length word is a write of its own. A 12-byte message in pieces of 5 then follows as 5, 5
    // and 2 bytes.
    Write(CitrixLengthWord(static_cast<uint32_t>(message.size())));
    for (size_t at = 0; at < message.size(); at += piece)
      Write(Bytes(message.begin() + static_cast<long>(at),
                  message.begin() + static_cast<long>(std::min(message.size(), at + piece))));
  }
  Bytes Read(size_t length) {
    Bytes bytes(length);
    size_t have = 0;
    // An answer arrives in pieces, so each read continues behind the bytes already held. A read of
    // nothing ends the loop, because EXPECT_TRUE alone would not stop it from repeating; the bytes
    // still missing stay zero.
    while (have < length) {
      ULONG read = 0;
      EXPECT_TRUE(WFVirtualChannelRead(channel_, INFINITE, reinterpret_cast<LPSTR>(bytes.data() + have),
                                       static_cast<ULONG>(length - have), &read));
      if (read == 0) break;
      have += read;
    }
    return bytes;
  }
  // A framed message from the client machine.
  Bytes ReadMessage() {
    // Read returns a vector of the requested length even when the data falls short, so the
    // four-byte span stays within bounds.
    const Bytes word = Read(4);
    const uint32_t length = SDKCitrixLengthOf(std::span<const uint8_t, 4>(word.data(), 4));
    return Read(length);
  }
  static Bytes DataPacket(const char* text) {
    // The NUL is counted and sent: "AB" becomes 03 00 00 00 41 42 00. WriteMessage puts a second
    // length word, 7, in front of that packet.
    const auto length = static_cast<uint32_t>(std::strlen(text) + 1);
    Bytes packet = CitrixLengthWord(length);
    packet.insert(packet.end(), text, text + length);
    return packet;
  }

  zefwin::IcaConnection connection_;
  HANDLE channel_ = nullptr;
};

TEST_F(CitrixClientMachine, OpeningTakesTheEnginesLibrariesAndTheModulesChannel) {
  Connect();
  // Vectors compare element by element, so the order of the requests matters as well as the names.
  EXPECT_EQ(connection_.LibrariesAsked(),
            (std::vector<std::string>{"CTXMEM", "CTXMODULE", "CTXCLIB", "CTXMOUSE", "CTXTMR", "CTXLOG", "CTXMEMINI",
                                      "CTXKBD", "CTXOS", "CTXWND", "CTXENG", "VP.LIB.SUBLST", "CTXFILE", "CTXPATH",
                                      "CTXGRAPH", "CTXSCA", "CTXMMA"}));
  EXPECT_EQ(connection_.ChannelName(), ChannelName());
  EXPECT_EQ(connection_.Driver().channelMask, 1u << connection_.ChannelNumber());
  // Each piece goes behind the header of 4 bytes that the engine's 9 hold.
  EXPECT_EQ(connection_.DriverInfo().maximumWriteSize, 5);
  EXPECT_EQ(connection_.DriverInfo().channelMask, connection_.Driver().channelMask);
}

TEST_F(CitrixClientMachine, TheAnswerToAGreetingGoesInPiecesThatFitTheEnginesWrites) {
  Connect();
  WriteMessage(DataPacket(SDK_SHARING_CLIENT_HELLO), 5);
  // ReadMessage joins the pieces again, so this checks the content alone; how it was split shows
  // only in the engine's record of the driver's writes.
  EXPECT_EQ(ReadMessage(), DataPacket(SDK_SHARING_SERVER_HELLO));
  // 27 bytes: the length word, then five pieces of 5 and one of 2.
  EXPECT_EQ(connection_.DriverWrites(), (std::vector<uint32_t>{4, 5, 5, 5, 5, 5, 2}));
}

TEST_F(CitrixClientMachine, APieceTheEngineHasNoRoomForStaysQueuedUntilItHas) {
  Connect();
  // Set before the greeting goes out, since the answer can be queued as soon as the greeting is
  // complete. Each refusal shows up below as one ICA_TRY_AGAIN_LATER, and the answer must still
  // arrive whole and in order.
  connection_.RefuseReserves(3);
  WriteMessage(DataPacket(SDK_SHARING_CLIENT_HELLO), 5);
  EXPECT_EQ(ReadMessage(), DataPacket(SDK_SHARING_SERVER_HELLO));
  EXPECT_EQ(connection_.PollFailures(),
            (std::vector<int>{ICA_TRY_AGAIN_LATER, ICA_TRY_AGAIN_LATER, ICA_TRY_AGAIN_LATER}));
}

TEST_F(CitrixClientMachine, AnotherGreetingIsRefused) {
  Connect();
  // The framing matches that of the accepted greeting, so the refusal can only come from the text.
  WriteMessage(DataPacket("SOME OTHER HELLO TEXT!"), 5);
  EXPECT_EQ(ReadMessage(), DataPacket(SDK_SHARING_REFUSAL));
}

class CitrixConversation : public CitrixClientMachine {
 protected:
  // Allows 1600 bytes for each engine write in place of 9, so the conversation is not cut into
  // 5-byte pieces.
  CitrixConversation() : CitrixClientMachine(1600) {}
};

TEST_F(CitrixConversation, WithoutTheModulesEntryTheSessionsDriverIsRefused) {
  // Only the engine is connected here, not the fixture's channel_, because the session object
  // below takes the session side.
  ASSERT_EQ(connection_.Connect(), ICA_OK);
  CSDKCitrixSocket session;
  session.Open();
  // This program holds the client's code but exports no entry point.
  EXPECT_EQ(zeftest::RaisedCode([&] { session.ClientHandshake("Citrix", "Citrix Client"); }), SDK_ERR_NO_ENTRY);
  // The request thread goes on to the next conversation.
  session.Close();
  session.Open();
  // The same error after a close and reopen shows that the first refusal left the client able to
  // answer again.
  EXPECT_EQ(zeftest::RaisedCode([&] { session.ClientHandshake("Citrix", "Citrix Client"); }), SDK_ERR_NO_ENTRY);
}

TEST(CitrixLocalInstance, AnAnswerBecomesItsPlainCode) {
  // EE6C read as a signed 16-bit number is 61036 - 65536 = -4500. That code is expected from the
  // high word, from a sign-extended 32-bit value and from the low word alone, while 0 and -1 come
  // through unchanged.
  struct Case {
    uint32_t answer;
    long code;
  } cases[] = {{0, 0}, {0xEE6C0007u, -4500}, {0xFFFFEE6Cu, -4500}, {0x0000EE6Cu, -4500}, {0xFFFFFFFFu, -1}};
  // The answer passes through int32_t first, because where long has 64 bits 0xFFFFFFFF would
  // otherwise arrive as 4294967295 and not as -1.
  for (const Case& c : cases)
    EXPECT_EQ(SDKCitrixLocalInstance::PlainCode(static_cast<long>(static_cast<int32_t>(c.answer))), c.code)
        << std::hex << c.answer;
}

}  // namespace
