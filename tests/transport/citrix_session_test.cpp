// The session side of the Citrix channel against a client machine whose
// driver echoes what it gets: whether the process is in an ICA session,
// what keeps the channel from opening, messages both ways in the pieces the
// client's maximum write size allows, and the ends of its waits.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "citrix_bytes.h"
#include "citrix/ica_connection.h"
#include "platform/citrix/echo_driver.h"
#include "transport/sdkchannel.h"
#include "transport/sdkcitrixserver.h"
#include "win32/module.h"

namespace {

using Bytes = std::vector<uint8_t>;
using zeftest::CitrixLengthWord;
using zeftest::CitrixPattern;
using zeftest::EchoDriver;

constexpr uint16_t kWdMaximum = 1600;
// The header shares the WinStation driver's write with the data, so the largest piece a virtual
// driver can report is shorter by that header.
constexpr uint16_t kDriverMaximum = kWdMaximum - ICA_VD_HEADER_SIZE;

// The driver and the session have to use the same channel name. Both sides get it from
// MakeVirtualChannelName, except where a test sets another name on purpose.
std::string ChannelName() {
  char name[8] = "";
  MakeVirtualChannelName(name);
  return name;
}

// Switches the WinFrame API off for one scope.
struct NoApiLibrary {
  NoApiLibrary() { zefwin::SetBuiltinLibraryInstalled("WFAPI.DLL", false); }
  // Switches the library on whatever the state was before, so of two nested scopes the inner one
  // would end the effect of both.
  ~NoApiLibrary() { zefwin::SetBuiltinLibraryInstalled("WFAPI.DLL", true); }
};

// A client machine whose driver opens the channel of `name` and reports
// `maximum` as its largest write.
struct ClientMachine {
  ClientMachine(const std::string& name, uint16_t maximum, const std::string& clientName = "MACHINE7")
      : driver(name, maximum), connection(&EchoDriver::Load, {kWdMaximum, clientName}) {
    // An ASSERT cannot be used in a constructor, so after a failed connection the test carries on
    // with this failure recorded.
    EXPECT_EQ(connection.Connect(), ICA_OK);
  }
  // Declared before the connection, so the driver exists when Connect runs EchoDriver::Load, and
  // it is destroyed only after the connection.
  EchoDriver driver;
  zefwin::IcaConnection connection;
};

TEST(CitrixSession, TheProcessIsInAnIcaSessionOnlyWithTheLibraryAndANamedClient) {
  struct Case {
    const char* what;
    bool library;
    bool client;
    std::string clientName;
    bool ica;
  } cases[] = {
      {"a client machine", true, true, "MACHINE7", true},
      {"the console", true, false, "", false},
      {"a session without a client name", true, true, "", false},
      {"no library", false, true, "MACHINE7", false},
  };
  for (const Case& c : cases) {
    std::optional<ClientMachine> client;
    if (c.client) client.emplace(ChannelName(), kDriverMaximum, c.clientName);
    // The library goes away after the client has connected, so that case has a named client and
    // lacks only the API. Both optionals end with the loop body, which restores the library for
    // the next case.
    std::optional<NoApiLibrary> off;
    if (!c.library) off.emplace();
    EXPECT_EQ(CCitrixServer::IsICASession(), c.ica) << c.what;
  }
}

TEST(CitrixSession, TheChannelDoesNotOpenWithoutEverythingItNeeds) {
  struct Case {
    const char* what;
    bool library;
    bool client;
    std::string channel;
    uint16_t maximum;
  } cases[] = {
      {"no library", false, true, ChannelName(), kDriverMaximum},
      {"the console", true, false, ChannelName(), kDriverMaximum},
      {"the client's driver has another channel", true, true, "OTHERCH", kDriverMaximum},
      {"the client's driver names no maximum write size", true, true, ChannelName(), 0},
  };
  for (const Case& c : cases) {
    std::optional<ClientMachine> client;
    if (c.client) client.emplace(c.channel, c.maximum);
    std::optional<NoApiLibrary> off;
    if (!c.library) off.emplace();
    CCitrixServer server;
    EXPECT_EQ(server.Open(), -1) << c.what;
    EXPECT_FALSE(server.IsOpen()) << c.what;
    // After a failed Open a message must be refused at once, not queued for a later one.
    EXPECT_EQ(server.Send(CitrixPattern(4)), SDK_ERR_NET_RECEIVE) << c.what;
  }
}

TEST(CitrixSession, AMessageTravelsInPiecesOfTheClientsMaximumAndComesBackWhole) {
  struct Case {
    uint16_t maximum;
    uint32_t length;
    std::vector<uint32_t> writes;
  } cases[] = {
      {1596, 10000, {4, 1596, 1596, 1596, 1596, 1596, 1596, 424}},
      {5, 12, {4, 5, 5, 2}},
      {1596, 1, {4, 1}},
  };
  // The first write of each case is the 4 byte length word. After it 12 bytes at a maximum of 5 go
  // as 5, 5 and 2.
  for (const Case& c : cases) {
    ClientMachine client(ChannelName(), c.maximum);
    CCitrixServer server;
    ASSERT_EQ(server.Open(), 0);
    EXPECT_EQ(server.GetMaximumWriteSize(), c.maximum);
    EXPECT_EQ(server.Open(), 0) << "an open channel stays as it is";
    const Bytes message = CitrixPattern(c.length);
    EXPECT_EQ(server.Send(message), static_cast<long>(c.length));
    Bytes back(c.length);
    // The echo comes back as a length word and separate pieces; Receive hands out nothing until
    // they are whole again, so one read gets the full length.
    EXPECT_EQ(server.Receive(back, INFINITE), static_cast<long>(c.length));
    EXPECT_EQ(back, message);
    EXPECT_EQ(client.connection.SessionWrites(), c.writes) << c.maximum << "/" << c.length;
  }
}

TEST(CitrixSession, ALengthWordPastTheLimitIsIgnoredAndTheNextMessageComes) {
  ClientMachine client(ChannelName(), kDriverMaximum);
  // Without the echo the session receives only what the test sends through the driver.
  client.driver.SetEcho(false);
  CCitrixServer server;
  ASSERT_EQ(server.Open(), 0);
  const Bytes message = CitrixPattern(5);
  // The driver's Send adds no framing of its own here, so the test sends length words and data by
  // hand. Had the first length been accepted, the second length word would have been swallowed as
  // message data.
  client.driver.Send(CitrixLengthWord(SDK_CITRIX_MAX_MESSAGE + 1));
  client.driver.Send(CitrixLengthWord(5));
  client.driver.Send(message);
  Bytes got(5);
  EXPECT_EQ(server.Receive(got, INFINITE), 5);
  EXPECT_EQ(got, message);
}

TEST(CitrixSession, AWaitingReceiveEndsWhenTheChannelClosesOrTheClientGoes) {
  for (const bool clientGoes : {false, true}) {
    std::optional<ClientMachine> client;
    client.emplace(ChannelName(), kDriverMaximum);
    client->driver.SetEcho(false);
    CCitrixServer server;
    ASSERT_EQ(server.Open(), 0);
    if (clientGoes) {
      // The client goes in the middle of a message.
      client->driver.Send(CitrixLengthWord(10));
      // Only 4 of the 10 announced bytes arrive. The waiting Receive must end with an error and
      // not hand out the part.
      client->driver.Send(CitrixPattern(4));
    }
    long answer = 0;
    // Whether the receiver is already waiting when the end comes is left open, as both orders must
    // give the same error. The join comes before the answer is read.
    std::thread receiver([&] {
      Bytes buffer(10);
      answer = server.Receive(buffer, INFINITE);
    });
    if (clientGoes)
      client.reset();
    else
      server.Close();
    receiver.join();
    EXPECT_EQ(answer, SDK_ERR_NET_RECEIVE) << clientGoes;
    // When the server was already closed above, this is a second Close, which must do no harm; in
    // the other case it closes the channel whose client has gone.
    server.Close();
    EXPECT_FALSE(server.IsOpen());
  }
}

}  // namespace
