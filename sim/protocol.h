// The scanner command protocol as the scanner sees it: command words, the
// fixed sizes of headers, session bytes and the status and page tokens.
#pragma once

#include <cstdint>
#include <string_view>

namespace krvsim::proto {

// Session opening: FS and a letter, answered with one byte.
inline constexpr uint8_t kSessionOpen = 0x1C;
inline constexpr char kSessionScan = 'X';
inline constexpr char kSessionMaintenance = 'Z';
inline constexpr uint8_t kAccept = 0x06;
inline constexpr uint8_t kRefuse = 0x15;

// Command header: word, 'x', seven lower-case hex digits of the data length.
inline constexpr size_t kCommandHeaderSize = 12;
inline constexpr char kHexLetter = 'x';
// Reply header: word, base letter, seven digits, then the 52-byte token area.
inline constexpr size_t kReplyHeaderSize = 64;
inline constexpr size_t kTokenAreaOffset = 12;
inline constexpr size_t kTokenAreaSize = kReplyHeaderSize - kTokenAreaOffset;
// The largest command data block the scanner takes (a full parameter block
// with four gamma tables is about 1.2 KiB).
inline constexpr uint32_t kMaxCommandData = 64 * 1024;

inline constexpr std::string_view kInfo = "INFO";
inline constexpr std::string_view kCapa = "CAPA";
inline constexpr std::string_view kPara = "PARA";
inline constexpr std::string_view kStat = "STAT";
inline constexpr std::string_view kTrdt = "TRDT";
inline constexpr std::string_view kImg = "IMG ";
inline constexpr std::string_view kCan = "CAN ";
inline constexpr std::string_view kFin = "FIN ";
inline constexpr std::string_view kResa = "RESA";

// Reply words that report an error.
inline constexpr std::string_view kUnknown = "UNKN";
inline constexpr std::string_view kInvalid = "INVD";

// Status tokens of the reply header's token area.
inline constexpr std::string_view kBusy = "#nrdBUSY";
inline constexpr std::string_view kCancelled = "#atnCAN ";
inline constexpr std::string_view kParaFail = "#parFAIL";
inline constexpr std::string_view kFeederPaperEmpty = "#errADF PE  ";
inline constexpr std::string_view kFeederPaperJam = "#errADF PJ  ";
inline constexpr std::string_view kFeederDoubleFeed = "#errADF DFED";
inline constexpr std::string_view kFeederFatal = "#errADF ERR ";
inline constexpr std::string_view kFlatbedFatal = "#errFB  ERR ";

// Page tokens of an IMG reply.
inline constexpr std::string_view kPageStart = "#pst";
inline constexpr std::string_view kPageEnd = "#pen";
inline constexpr std::string_view kFrontSide = "#typIMGA";
inline constexpr std::string_view kBackSide = "#typIMGB";

// Upper-case state words of a STAT reply.
inline constexpr std::string_view kStateCoverOpen = "#ERRADF OPN ";
inline constexpr std::string_view kStateJam = "#ERRADF PJ  ";
inline constexpr std::string_view kStatePaperEmpty = "#ERRADF PE  ";
inline constexpr std::string_view kStateDoubleFeed = "#ERRADF DFED";
inline constexpr std::string_view kStateFlatbedError = "#ERRFB  ERR ";

// Parameter block tokens.
inline constexpr std::string_view kSourceFlatbed = "#FB ";
inline constexpr std::string_view kSourceFeeder = "#ADF";
inline constexpr std::string_view kSourceDuplex = "#ADFDPLX";
inline constexpr std::string_view kRollerReset = "#ADFRKIT";

// Counter tokens of a RESA reply (and the units of its request).
inline constexpr std::string_view kGlassCount = "#FB CNT ";
inline constexpr std::string_view kSimplexCount = "#ADFSCNT";
inline constexpr std::string_view kDuplexCount = "#ADFDCNT";
inline constexpr std::string_view kRollerCount = "#ADFRKIT";

}  // namespace krvsim::proto
