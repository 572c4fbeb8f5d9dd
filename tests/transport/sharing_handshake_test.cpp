// The opening of a sharing conversation byte for byte from both sides:
// greetings, the protocol's sizes and version, the Connection and the
// answers that refuse them.
#include <gtest/gtest.h>

#include "support/raised_code.h"
#include "include/sdksocket.h"
#include "memory_socket.h"
#include "sharing_bytes.h"

namespace zeftest {
namespace {

// A MemorySocket is given all the bytes the peer would send, one side of the handshake runs
// against them, and the bytes it sent are compared whole. The client sends its greeting, then the
// MainHeader, then the Connection, and waits for an answer after each, so its sent bytes show how
// far it got. These constants are built at start-up in the order they are written, so a table that
// uses them has to stand below them.
const WireBytes kClientHello = WireItem(TextBytes(SDK_SHARING_CLIENT_HELLO));
const WireBytes kServerHello = WireItem(TextBytes(SDK_SHARING_SERVER_HELLO));
const WireBytes kRefusal = WireItem(TextBytes(SDK_SHARING_REFUSAL));
// Its own size, the size of a Header and the version. Both sizes are 24 because each packet has
// three numbers of 4 bytes, each behind a 4-byte length word.
const WireBytes kMainHeader = NumbersPacket({24, 24, 0x10002});

TEST(SharingGreetings, AreThreeTextsOfTwentyTwoCharacters) {
  for (const char* text : {SDK_SHARING_CLIENT_HELLO, SDK_SHARING_SERVER_HELLO, SDK_SHARING_REFUSAL}) {
    EXPECT_EQ(std::string(text).size(), 22u) << text;
  }
  EXPECT_NE(std::string(SDK_SHARING_CLIENT_HELLO), SDK_SHARING_SERVER_HELLO);
  EXPECT_NE(std::string(SDK_SHARING_SERVER_HELLO), SDK_SHARING_REFUSAL);
}

TEST(ClientHandshake, SendsItsGreetingTheMainHeaderAndTheConnection) {
  // The answer to the MainHeader is a bare number item, while the answer to the Connection comes
  // behind a Header. That Header's 8 counts the length word and the number.
  MemorySocket socket(Joined({kServerHello, NumbersPacket({0}), HeaderBytes(8, 0), NumbersPacket({0})}));
  socket.ClientHandshake("SCAN", "anna");
  const WireBytes connection = Joined({WireItem(TextBytes("SCAN")), WireItem(TextBytes("anna"))});
  EXPECT_EQ(socket.Sent(), Joined({kClientHello, kMainHeader, HeaderBytes(static_cast<uint32_t>(connection.size()), 2),
                                   connection}));
}

struct ClientRefusalCase {
  // Also the suffix of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  std::string name;
  WireBytes answers;
  long code;
  // What the client sent before it gave up.
  WireBytes sent;
};

class ClientRefusal : public ::testing::TestWithParam<ClientRefusalCase> {};

TEST_P(ClientRefusal, EndsTheHandshakeWithTheCode) {
  MemorySocket socket(GetParam().answers);
  EXPECT_EQ(RaisedCode([&] { socket.ClientHandshake("SCAN", ""); }), GetParam().code);
  EXPECT_EQ(socket.Sent(), GetParam().sent);
}

// An empty user still travels as an item holding just its NUL: 4 + 5 bytes for the share and 4 + 1
// for the user make 14.
const WireBytes kConnectionSCAN = Joined({HeaderBytes(14, 2), WireItem(TextBytes("SCAN")), WireItem(TextBytes(""))});

// Only 0 accepts. 0xFFFFEE46 is -4538 as a signed number and reaches the caller unchanged, while
// the positive 3 is no known refusal and becomes a protocol fault.
const ClientRefusalCase kClientRefusals[] = {
        ClientRefusalCase{"RefusalText", kRefusal, SDK_ERR_NET_HELLO, kClientHello},
        ClientRefusalCase{"GreetingWithoutNul", WireItem({'Z', 'E', 'F'}), SDK_ERR_NET_HELLO, kClientHello},
        ClientRefusalCase{"ProtocolRefused", Joined({kServerHello, NumbersPacket({0xFFFFEDDE})}), SDK_ERR_NET_PROTOCOL,
                          Joined({kClientHello, kMainHeader})},
        ClientRefusalCase{"ShareRefused",
                          Joined({kServerHello, NumbersPacket({0}), HeaderBytes(8, 0), NumbersPacket({0xFFFFEE46})}),
                          -4538, Joined({kClientHello, kMainHeader, kConnectionSCAN})},
        ClientRefusalCase{"PositiveAnswerIsNoAcceptance",
                          Joined({kServerHello, NumbersPacket({0}), HeaderBytes(8, 0), NumbersPacket({3})}),
                          SDK_ERR_NET_PROTOCOL, Joined({kClientHello, kMainHeader, kConnectionSCAN})},
        ClientRefusalCase{"ServerClosesAfterTheGreeting", kServerHello, SDK_ERR_NET_CLOSED,
                          Joined({kClientHello, kMainHeader})},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClientRefusal, ::testing::ValuesIn(kClientRefusals),
                         [](const auto& test) { return test.param.name; });

// The server's part ends with the bare 0 for the MainHeader; reading and answering the Connection
// is left to the caller.
TEST(ServerHandshake, AnswersTheGreetingAndAcceptsTheMainHeader) {
  MemorySocket socket(Joined({kClientHello, kMainHeader}));
  socket.ServerHandshake();
  EXPECT_EQ(socket.Sent(), Joined({kServerHello, NumbersPacket({0})}));
}

TEST(ServerHandshake, DoesNotLookAtTheMainHeadersOwnSize) {
  MemorySocket socket(Joined({kClientHello, NumbersPacket({99, 24, 0x10002})}));
  socket.ServerHandshake();
  EXPECT_EQ(socket.Sent(), Joined({kServerHello, NumbersPacket({0})}));
}

TEST(ServerHandshake, AnotherGreetingIsAnsweredWithTheRefusalAndNothingMore) {
  MemorySocket socket(Joined({kServerHello, kMainHeader}));
  EXPECT_EQ(RaisedCode([&] { socket.ServerHandshake(); }), SDK_ERR_NET_HELLO);
  EXPECT_EQ(socket.Sent(), kRefusal);
  // Only the greeting is taken: 4 bytes of length, 22 characters and the NUL, 27 in all.
  EXPECT_EQ(socket.Received(), kServerHello.size()) << "the MainHeader is not read";
}

struct MainHeaderCase {
  std::string name;
  WireBytes mainHeader;
};

class MainHeaderMismatch : public ::testing::TestWithParam<MainHeaderCase> {};

// The greeting was right, so it is answered first; the code then goes to the client before it is
// raised here, so both ends learn of the mismatch. 0xFFFFEDDE is -4642 as a signed number.
TEST_P(MainHeaderMismatch, IsAnsweredAndRaisedAsAProtocolFault) {
  MemorySocket socket(Joined({kClientHello, GetParam().mainHeader}));
  EXPECT_EQ(RaisedCode([&] { socket.ServerHandshake(); }), SDK_ERR_NET_PROTOCOL);
  EXPECT_EQ(socket.Sent(), Joined({kServerHello, NumbersPacket({0xFFFFEDDE})}));
}

const MainHeaderCase kMainHeaderMismatches[] = {
    {"OlderVersion", NumbersPacket({24, 24, 0x10001})},
    {"OtherHeaderSize", NumbersPacket({24, 25, 0x10002})},
    {"VersionNotANumber", Joined({WireItem(Le32(24)), WireItem(Le32(24)), WireItem({0x02, 0x00, 0x01})})},
};

INSTANTIATE_TEST_SUITE_P(Cases, MainHeaderMismatch, ::testing::ValuesIn(kMainHeaderMismatches),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace zeftest
