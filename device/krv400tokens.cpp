// The status tokens, typed numbers and header fields of the scanner command
// protocol, and the driver's checks of a reply header.
#include "device/krv400tokens.h"

#include <algorithm>
#include <cstdio>

#include "device/krv400.h"
#include "include/sdk.h"

// Turns the scanner's reply text into numbers, lengths and thrown error codes, and writes the
// header of a command. This table feeds two checks: CheckReplyCode takes the reply words at its
// head, CheckStatusTokens the tokens after them. Typed numbers go through DeviceTypedValue, which
// picks the base and leaves the digits to ReadDeviceNumber; ReplyDataLength adds a range check.
const std::array<DeviceStatusToken, 29> DeviceStatusTokenTable = {{
    {"UNKN", KRV_ERR_UNKNOWN_REQUEST},     {"INVD", KRV_ERR_INVALID_REQUEST},
    {"CAN ", SDK_ERR_CANCELLED},           {"#errADF OPN ", KRV_ERR_COVER_OPEN},
    {"#errADF PJ  ", KRV_ERR_PAPER_JAM},   {"#errADF PE  ", SDK_ERR_PAPER_OUT},
    {"#errADF ERR ", KRV_ERR_FATAL},       {"#errADF LTF ", KRV_ERR_LAMP_FATAL},
    {"#errADF LOCK", KRV_ERR_CR_LOCK},     {"#errADF DFED", KRV_ERR_DOUBLE_FEED},
    {"#errTPU OPN ", KRV_ERR_COVER_OPEN},  {"#errTPU PJ  ", KRV_ERR_PAPER_JAM},
    {"#errTPU PE  ", SDK_ERR_PAPER_OUT},   {"#errTPU ERR ", KRV_ERR_FATAL},
    {"#errTPU LTF ", KRV_ERR_LAMP_FATAL},  {"#errTPU LOCK", KRV_ERR_CR_LOCK},
    {"#errTPU DFED", KRV_ERR_DOUBLE_FEED}, {"#errFB  OPN ", KRV_ERR_COVER_OPEN},
    {"#errFB  PJ  ", KRV_ERR_PAPER_JAM},   {"#errFB  PE  ", SDK_ERR_PAPER_OUT},
    {"#errFB  ERR ", KRV_ERR_FATAL},       {"#errFB  LTF ", KRV_ERR_LAMP_FATAL},
    {"#errFB  LOCK", KRV_ERR_CR_LOCK},     {"#errFB  DFED", KRV_ERR_DOUBLE_FEED},
    {"#nrdRSVD", KRV_ERR_NOT_READY},       {"#nrdBUSY", SDK_ERR_DEVICE_BUSY},
    {"#atnCAN ", SDK_ERR_CANCELLED},       {"#parFAIL", KRV_ERR_PARAMETER_FAILED},
    {"#parLOST", KRV_ERR_RESULT_LOST},
}};

namespace {

// The digit value of a character, or -1.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes any char value, whereas the standard isspace is undefined for negative ones.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int NumberBaseOfTypeLetter(char letter) {
  switch (letter) {
    case 'x':
    case 'X':
    case 'h':
    case 'H':
      return 16;
    default:
      return 10;
  }
}

// Blanks and the sign use up part of the field: with 7 digits in base 10, "  -12345" is cut to "
// -1234" and reads -1234.
long ReadDeviceNumber(std::string_view text, size_t digits, int base) {
  const std::string_view field = text.substr(0, digits);
  size_t at = 0;
  while (at < field.size() && IsBlank(field[at])) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) negative = field[at++] == '-';
  // Seven hexadecimal digits at the most: the value fits in 32 bits.
  long value = 0;
  for (; at < field.size(); ++at) {
    const int digit = DigitValue(field[at]);
    // DigitValue knows the hexadecimal letters in any base, so the base is tested here: "12a"
    // reads 12 in base 10 and 298 in base 16.
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
  }
  return negative ? -value : value;
}

long DeviceTypedValue(std::string_view text, size_t offset, size_t digits) {
  // Guards both the letter and the substr, which throws for a start past the end. A letter in last
  // place leaves an empty number, 0.
  if (offset >= text.size()) return 0;
  return ReadDeviceNumber(text.substr(offset + 1), digits, NumberBaseOfTypeLetter(text[offset]));
}

std::string_view ReplyTokenText(std::string_view reply) {
  if (reply.size() < KRV_REPLY_TOKENS_OFFSET) return {};
  const std::string_view area = reply.substr(KRV_REPLY_TOKENS_OFFSET);
  // Without a NUL, find gives npos and the whole area is taken.
  return area.substr(0, area.find('\0'));
}

long ReplyDataLength(std::string_view reply) {
  // "x0000200" announces 512 bytes, and "x-000001" reads -1 and is refused. A reply of four bytes
  // or fewer counts as length 0.
  const long length = DeviceTypedValue(reply, KRV_REPLY_LENGTH_LETTER_OFFSET, KRV_WIDE_VALUE_DIGITS);
  if (length < 0 || length > KRV_REPLY_DATA_MAX) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  return length;
}

DeviceCommandHeader KRV400DriverC::BuildCommandHeader(std::string_view command, size_t length) {
  // The format sets only a least width, so a longer length would print eight digits and lose its
  // last one. "PARA" with 512 gives "PARAx0000200".
  if (command.size() != KRV_CMD_WORD_SIZE || length > KRV_COMMAND_DATA_MAX) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  DeviceCommandHeader header{};
  std::copy(command.begin(), command.end(), header.begin());
  header[KRV_CMD_WORD_SIZE] = static_cast<uint8_t>(KRV_COMMAND_LENGTH_LETTER);
  // The extra character takes the NUL of snprintf, which is not copied into the header.
  char digits[KRV_WIDE_VALUE_DIGITS + 1];
  std::snprintf(digits, sizeof digits, "%07zx", length);
  std::copy_n(digits, KRV_WIDE_VALUE_DIGITS, header.begin() + KRV_CMD_WORD_SIZE + 1);
  return header;
}

void KRV400DriverC::CheckReplyCode(std::string_view reply) {
  for (size_t i = 0; i < KRV_REPLY_WORD_COUNT; ++i) {
    const DeviceStatusToken& word = DeviceStatusTokenTable[i];
    if (reply.starts_with(word.token)) SDKThrow(word.code);
  }
}

// Table order decides, not the place in the text: a text with "#nrdBUSY" before "#errADF PJ  "
// throws the paper jam. Returns normally when no token is found.
void KRV400DriverC::CheckStatusTokens(std::string_view tokens) {
  for (size_t i = KRV_REPLY_WORD_COUNT; i < DeviceStatusTokenTable.size(); ++i) {
    const DeviceStatusToken& token = DeviceStatusTokenTable[i];
    if (tokens.find(token.token) != std::string_view::npos) SDKThrow(token.code);
  }
}

bool KRV400DriverC::ReplySectionContains(std::string_view reply, std::string_view section, std::string_view value) {
  const size_t at = reply.find(section);
  if (at == std::string_view::npos) return false;
  std::string_view rest = reply.substr(at);
  // The search starts at 1 to pass over the section's own '#'. The section ends before the next
  // '#', or with the reply, so a value in a later section does not count.
  rest = rest.substr(0, rest.find('#', 1));
  return rest.find(value) != std::string_view::npos;
}
