// Byte order and the dotted form of IPv4 addresses.
#include "winsock/address.h"

#include <bit>
#include <cstdint>
#include <cstdio>

namespace zefwin {
namespace {

static_assert(std::endian::native == std::endian::little, "network byte order is the host's reversed");

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// One part at `*text`, moving it past the part; false for no digits, a digit
// outside the base, or a value past 32 bits.
bool ReadPart(const char** text, uint64_t* value) {
  const char* p = *text;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  const char* digits = p;
  uint64_t number = 0;
  for (; DigitValue(*p) < 16; ++p) {
    const int digit = DigitValue(*p);
    if (digit >= base) return false;
    number = number * base + digit;
    if (number > 0xFFFFFFFFu) return false;
  }
  if (p == digits) return false;
  *text = p;
  *value = number;
  return true;
}

}  // namespace

bool ReadDottedAddress(const char* text, u_long* address) {
  if (!text) return false;
  uint64_t parts[4];
  int count = 0;
  for (;;) {
    if (!ReadPart(&text, &parts[count])) return false;
    ++count;
    if (*text == '\0') break;
    if (*text != '.' || count == 4) return false;
    ++text;
  }
  // The last part fills the bytes the others leave.
  uint64_t value = parts[count - 1];
  const uint64_t lastLimit = 0xFFFFFFFFu >> (8 * (count - 1));
  if (value > lastLimit) return false;
  for (int i = 0; i < count - 1; ++i) {
    if (parts[i] > 0xFF) return false;
    value |= parts[i] << (8 * (3 - i));
  }
  *address = htonl(static_cast<u_long>(value));
  return true;
}

}  // namespace zefwin

u_short WINAPI htons(u_short value) { return static_cast<u_short>((value >> 8) | (value << 8)); }

u_short WINAPI ntohs(u_short value) { return htons(value); }

u_long WINAPI htonl(u_long value) { return __builtin_bswap32(value); }

u_long WINAPI ntohl(u_long value) { return htonl(value); }

unsigned long WINAPI inet_addr(const char* text) {
  u_long address;
  return zefwin::ReadDottedAddress(text, &address) ? address : INADDR_NONE;
}

char* WINAPI inet_ntoa(struct in_addr address) {
  // One text per thread, as on Windows.
  thread_local char text[16];
  const u_long host = ntohl(address.s_addr);
  std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF,
                host & 0xFF);
  return text;
}
