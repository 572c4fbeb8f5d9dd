// The words of the scanner command protocol: the commands, the layout of the
// command and reply headers, the status tokens that the scanner puts into a
// reply header with the error code each stands for, and the typed numbers
// (a type letter and a fixed number of digits) in which the scanner writes
// every value.
//
// Everything here reads bytes that come from the scanner: no read goes past
// the text it is given, and a number is read from its fixed digits only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "include/sdk.h"

// ---- Commands: four characters, blank-padded ----
constexpr std::string_view KRV_CMD_INFO = "INFO";
constexpr std::string_view KRV_CMD_CAPA = "CAPA";
constexpr std::string_view KRV_CMD_PARA = "PARA";
constexpr std::string_view KRV_CMD_STAT = "STAT";
constexpr std::string_view KRV_CMD_TRDT = "TRDT";
constexpr std::string_view KRV_CMD_IMG = "IMG ";
constexpr std::string_view KRV_CMD_CAN = "CAN ";
constexpr std::string_view KRV_CMD_FIN = "FIN ";
constexpr std::string_view KRV_CMD_RESA = "RESA";
constexpr size_t KRV_CMD_WORD_SIZE = 4;

// ---- Session opening: FS and the session letter, answered by one byte ----
constexpr uint8_t KRV_SESSION_FS = 0x1C;
constexpr char KRV_SESSION_SCAN = 'X';         // scanning and queries
constexpr char KRV_SESSION_MAINTENANCE = 'Z';  // the maintenance counters
constexpr uint8_t KRV_ACK_ACCEPT = 0x06;
constexpr uint8_t KRV_ACK_REFUSE = 0x15;
// What an acknowledgement buffer holds before the read, so that a read that
// delivers nothing is not taken for an answer.
constexpr uint8_t KRV_ACK_UNREAD = 0xAF;

// ---- Command header: word, 'x', the data length as 7 hex digits ----
constexpr size_t KRV_COMMAND_HEADER_SIZE = 12;
constexpr char KRV_COMMAND_LENGTH_LETTER = 'x';
// The longest data block seven hex digits announce.
constexpr size_t KRV_COMMAND_DATA_MAX = 0xFFFFFFF;

// ---- Reply header ----
// word (4), length type letter (1), length digits (7), token text up to the
// first NUL (52).
constexpr size_t KRV_REPLY_HEADER_SIZE = 64;
constexpr size_t KRV_REPLY_LENGTH_LETTER_OFFSET = 4;
constexpr size_t KRV_REPLY_LENGTH_OFFSET = 5;
constexpr size_t KRV_REPLY_TOKENS_OFFSET = 12;
// The largest reply data block any transport carries (a SCSI READ moves at
// most 24 bits' worth): a longer announcement is refused before anything is
// allocated.
constexpr long KRV_REPLY_DATA_MAX = 0xFFFFFF;

// ---- Typed values: a type letter and a fixed number of digits ----
constexpr size_t KRV_WIDE_VALUE_DIGITS = 7;   // 'i' or 'x' and 7 digits: 8 characters
constexpr size_t KRV_SHORT_VALUE_DIGITS = 3;  // 'd' or 'h' and 3 digits: 4 characters
constexpr size_t KRV_WIDE_VALUE_SIZE = 1 + KRV_WIDE_VALUE_DIGITS;
constexpr size_t KRV_SHORT_VALUE_SIZE = 1 + KRV_SHORT_VALUE_DIGITS;

// ---- Error codes of the protocol ----
// Besides these, the kit's: a busy scanner (SDK_ERR_DEVICE_BUSY, which the
// exchange tries again), a reply out of order (SDK_ERR_OUT_OF_ORDER), a
// cancel (SDK_ERR_CANCELLED), paper out (SDK_ERR_PAPER_OUT), and the
// transport's failed command (SDK_ERR_COMMAND_FAILED), which the I/O
// routing reports as KRV_ERR_IO.
constexpr long KRV_ERR_NOT_READY = -4400;  // the scanner is reserved ("#nrdRSVD")
constexpr long KRV_ERR_PAPER_JAM = -4426;
constexpr long KRV_ERR_COVER_OPEN = -4429;
constexpr long KRV_ERR_SESSION_REFUSED = -4431;  // also a failed raw Still Image transfer
constexpr long KRV_ERR_IO = -4523;               // the scanner reported an input/output error
constexpr long KRV_ERR_DOUBLE_FEED = -4619;
constexpr long KRV_ERR_NOT_RESPONDING = -4710;  // also: the scanner closed the connection
constexpr long KRV_ERR_UNKNOWN_REQUEST = -4712;
constexpr long KRV_ERR_INVALID_REQUEST = -4713;
constexpr long KRV_ERR_FLATBED_FATAL = -4714;  // "FB is FatalError." (the flatbed state of STAT)
// "You must download a gamma table before scanning with 'User Download' selected."
constexpr long KRV_ERR_NO_USER_GAMMA = -4715;
constexpr long KRV_ERR_FATAL = -4716;
constexpr long KRV_ERR_LAMP_FATAL = -4717;
constexpr long KRV_ERR_CR_LOCK = -4718;
constexpr long KRV_ERR_PARAMETER_FAILED = -4720;
constexpr long KRV_ERR_RESULT_LOST = -4721;
// The device filters' and the page read's.
constexpr long KRV_ERR_BIT_COUNT = -4722;        // "Bit count value is not supported."
constexpr long KRV_ERR_DATA_LACK = -4723;        // "Data lack error."
constexpr long KRV_ERR_OVER_RESOLUTION = -4724;  // "Over resolution error."
constexpr long KRV_ERR_INTERNAL = -4725;         // "Internal error."
constexpr long KRV_ERR_MEMORY_UNLOCK = -4726;    // "Memory unlock error."
constexpr long KRV_ERR_MEMORY_FREE = -4727;      // "Memory free error."
// A reply of the network link shorter than asked, beginning with 0x03:
// travels only between the link, the I/O routing and the page read.
constexpr long KRV_ERR_SHORT_REPLY = -4728;

// ---- Status tokens ----
struct DeviceStatusToken {
  std::string_view token;
  long code;
};

// The first KRV_REPLY_WORD_COUNT entries are reply words, compared with the
// start of the reply; the others are searched for anywhere in the token
// text. The first entry in table order that matches decides.
constexpr size_t KRV_REPLY_WORD_COUNT = 3;
extern const std::array<DeviceStatusToken, 29> DeviceStatusTokenTable;

// Tokens of the page read.
constexpr std::string_view KRV_TOKEN_PAGE_START = "#pst";
constexpr std::string_view KRV_TOKEN_PAGE_END = "#pen";
constexpr std::string_view KRV_TOKEN_FRONT = "#typIMGA";
constexpr std::string_view KRV_TOKEN_BACK = "#typIMGB";

// 16 for 'x', 'X', 'h' and 'H', 10 for every other letter.
int NumberBaseOfTypeLetter(char letter);

// A number in `base` from at most the first `digits` characters of `text`:
// leading blanks skipped, an optional sign, then digits of the base up to
// the first character that is not one. No digit reads 0.
long ReadDeviceNumber(std::string_view text, size_t digits, int base);

// The typed value at `offset` of `text`: its letter gives the base, the
// next `digits` characters the number. A value that the text cuts short
// reads what is there; one past the end reads 0.
long DeviceTypedValue(std::string_view text, size_t offset, size_t digits);

// The reply header's token text: from offset 12 to the first NUL, empty
// for a reply shorter than 12 bytes.
std::string_view ReplyTokenText(std::string_view reply);

// The length of the reply data block that the reply header announces;
// SDK_ERR_OUT_OF_ORDER when it is negative or above KRV_REPLY_DATA_MAX.
long ReplyDataLength(std::string_view reply);

// The 12-byte command header of a command word.
using DeviceCommandHeader = std::array<uint8_t, KRV_COMMAND_HEADER_SIZE>;
