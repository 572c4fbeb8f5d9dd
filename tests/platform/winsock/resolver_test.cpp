// gethostbyname: dotted addresses, the names tests enter, "localhost", and
// nothing else (no DNS).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loopback.h"

namespace {

using Resolver = zeftest::WinsockTest;

// The one address of an answer, dotted; "" when there is none.
std::string AddressOf(const hostent* host) {
  // Returning early lets callers compare found and missing names in the same way, and keeps the
  // checks below from reading through a null pointer.
  if (!host) return "";
  EXPECT_EQ(host->h_addrtype, AF_INET);
  EXPECT_EQ(host->h_length, 4);
  EXPECT_EQ(host->h_aliases[0], nullptr);
  EXPECT_EQ(host->h_addr_list[1], nullptr);
  in_addr address;
  // The address list holds raw bytes in network order, so they are copied into an in_addr.
  // inet_ntoa's text lies in a buffer it reuses, and the returned string takes a copy of it.
  std::memcpy(&address, host->h_addr, sizeof address);
  return inet_ntoa(address);
}

TEST_F(Resolver, AnswersAddressesTableNamesAndLocalhostOnly) {
  // TearDown clears these entries, so names do not carry over into the next test.
  ASSERT_TRUE(zefwin::SetHostAddress("scanner1", "127.0.0.2"));
  ASSERT_TRUE(zefwin::SetHostAddress("Office-PC", "127.0.0.3"));
  struct Case {
    const char* name;
    const char* address;  // "" for not found
  } cases[] = {
      {"scanner1", "127.0.0.2"},
      {"SCANNER1", "127.0.0.2"},
      {"office-pc", "127.0.0.3"},
      {"localhost", "127.0.0.1"},
      {"LocalHost", "127.0.0.1"},
      {"10.0.0.5", "10.0.0.5"},
      {"255.255.255.255", "255.255.255.255"},
      {"scanner", ""},
      {"scanner12", ""},
      {"example.com", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The error is reset for each case, so a code left by an earlier miss cannot pass for this
    // one's.
    WSASetLastError(0);
    const hostent* host = gethostbyname(c.name);
    EXPECT_EQ(AddressOf(host), c.address) << c.name;
    if (host) {
      // The answer carries the name as it was asked for: "SCANNER1" comes back in capitals
      // although it was entered as "scanner1".
      EXPECT_STREQ(host->h_name, c.name);
    } else {
      EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND) << c.name;
    }
  }
  EXPECT_EQ(gethostbyname(nullptr), nullptr);
}

TEST_F(Resolver, NamesMoveAndAreForgotten) {
  ASSERT_TRUE(zefwin::SetHostAddress("scanner1", "127.0.0.2"));
  // Names match without regard to case, so this replaces the entry above and does not add a second
  // one.
  ASSERT_TRUE(zefwin::SetHostAddress("Scanner1", "127.0.0.4"));
  EXPECT_EQ(AddressOf(gethostbyname("scanner1")), "127.0.0.4");
  ASSERT_TRUE(zefwin::SetHostAddress("localhost", "127.0.0.5"));
  EXPECT_EQ(AddressOf(gethostbyname("localhost")), "127.0.0.5");
  EXPECT_FALSE(zefwin::SetHostAddress("scanner1", "not an address"));
  EXPECT_FALSE(zefwin::SetHostAddress("scanner2", "1.2.3.4.5"));
  EXPECT_EQ(AddressOf(gethostbyname("scanner1")), "127.0.0.4") << "a refused address changes nothing";
  EXPECT_EQ(gethostbyname("scanner2"), nullptr);
  zefwin::ClearHostAddresses();
  EXPECT_EQ(gethostbyname("scanner1"), nullptr);
  EXPECT_EQ(AddressOf(gethostbyname("localhost")), "127.0.0.1");
}

}  // namespace
