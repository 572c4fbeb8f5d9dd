// Byte order and the dotted form of IPv4 addresses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "winsock/winsock.h"

namespace {

using Bytes = std::array<unsigned char, 4>;

// The four bytes of an address as they travel.
Bytes BytesOf(unsigned long address) {
  Bytes bytes;
  // Copies exactly four bytes because unsigned long can be eight bytes wide on the host. On a
  // little-endian machine these are the low half, which holds the address.
  std::memcpy(bytes.data(), &address, 4);
  return bytes;
}

TEST(ByteOrder, NetworkOrderPutsTheHighByteFirst) {
  const u_short port = htons(0x1234);
  unsigned char portBytes[2];
  std::memcpy(portBytes, &port, 2);
  EXPECT_EQ(portBytes[0], 0x12);
  EXPECT_EQ(portBytes[1], 0x34);
  EXPECT_EQ(BytesOf(htonl(0x7F000002)), (Bytes{0x7F, 0, 0, 2}));
  EXPECT_EQ(ntohs(htons(1865)), 1865);
  EXPECT_EQ(ntohl(htonl(0xA1B2C3D4)), 0xA1B2C3D4ul);
}

TEST(InetAddr, ReadsTheDottedForms) {
  // The last part is spread over the remaining bytes, high byte first: 772 is 3 * 256 + 4 and
  // gives 3, 4; 131844 is 2 * 65536 + 3 * 256 + 4 and gives 2, 3, 4.
  struct Case {
    const char* text;
    Bytes bytes;
  } cases[] = {
      {"127.0.0.2", {127, 0, 0, 2}},   {"10.0.0.5", {10, 0, 0, 5}},    {"0.0.0.0", {0, 0, 0, 0}},
      {"192.168.1.254", {192, 168, 1, 254}},
      // Fewer parts: the last fills the bytes that are left.
      {"1.2.3", {1, 2, 0, 3}},         {"1.2", {1, 0, 0, 2}},         {"16909060", {1, 2, 3, 4}},
      {"1.2.772", {1, 2, 3, 4}},       {"1.131844", {1, 2, 3, 4}},
      // Octal and hexadecimal parts.
      {"010.0.0.1", {8, 0, 0, 1}},     {"0x7f.0.0.1", {127, 0, 0, 1}}, {"0X7F.1", {127, 0, 0, 1}},
      {"0.0.0.0377", {0, 0, 0, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesOf(inet_addr(c.text)), c.bytes) << c.text;
}

TEST(InetAddr, MalformedTextsAndTheBroadcastAddressAreInaddrNone) {
  // The broadcast address is well formed, but its 32 set bits equal INADDR_NONE, so the result
  // cannot tell it from an error. 65536, 16777216 and 4294967296 are each one too large for the
  // two, three or four bytes left to the last part; in "08" the 8 is no octal digit.
  const char* texts[] = {
      "255.255.255.255", "", "abc", "scanner1", "1.2.3.4.5", "256.1.1.1", "1.2.3.256", "1.2.65536", "1.16777216",
      "4294967296", "1..2.3", "1.2.3.", ".1.2.3", " 1.2.3.4", "1.2.3.4 ", "1.2.3.4:5000", "08.1.1.1", "0x", "0x1g",
      "-1.2.3.4", "1.2.3.4\\SCAN",
  };
  for (const char* text : texts) EXPECT_EQ(inet_addr(text), INADDR_NONE) << '"' << text << '"';
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
}

TEST(InetNtoa, WritesTheDottedDecimalForm) {
  struct Case {
    Bytes bytes;
    const char* text;
  } cases[] = {
      {{127, 0, 0, 2}, "127.0.0.2"},
      {{0, 0, 0, 0}, "0.0.0.0"},
      {{255, 255, 255, 255}, "255.255.255.255"},
      {{10, 200, 30, 4}, "10.200.30.4"},
  };
  for (const Case& c : cases) {
    in_addr address;
    std::memcpy(&address.s_addr, c.bytes.data(), 4);
    EXPECT_STREQ(inet_ntoa(address), c.text);
    EXPECT_EQ(BytesOf(inet_addr(inet_ntoa(address))), c.bytes) << "round trip";
  }
}

}  // namespace
