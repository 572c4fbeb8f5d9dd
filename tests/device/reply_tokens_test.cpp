// The protocol's typed numbers, the reply header's length field, the
// status tokens with their codes, list sections and the command header.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "device/krv400.h"
#include "device/scanner_replies.h"

namespace {

using zeftest::RaisedCode;

// The count in `digits` leaves out the base letter, so 7 covers the "0000850" of "i0000850".
struct TypedValueCase {
  std::string text;
  size_t digits;
  long value;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failing parameter, so
// it has to stay in the namespace of the struct.
void PrintTo(const TypedValueCase& c, std::ostream* out) { *out << '"' << c.text << "\" " << c.digits; }

class TypedValueTest : public ::testing::TestWithParam<TypedValueCase> {};

// The offset 0 is that of the base letter, and the digits start one place after it. "d0123" read
// with three digits takes "012" and gives 12, leaving the "3" for whatever follows.
TEST_P(TypedValueTest, ReadsTheLetterBaseFromItsFixedDigits) {
  const TypedValueCase& c = GetParam();
  EXPECT_EQ(DeviceTypedValue(c.text, 0, c.digits), c.value) << c.text;
}

// Blanks and a sign use up places of the fixed count: "i   0042" is three blanks and four digits,
// seven in all. A character outside the base ends the number early without an error, so "d1a3"
// gives 1, and "x0000fg1" gives 15 because "g" is no hex digit.
INSTANTIATE_TEST_SUITE_P(Values, TypedValueTest,
                         ::testing::Values(TypedValueCase{"i0000850", 7, 850}, TypedValueCase{"x0000010", 7, 16},
                                           TypedValueCase{"X00000fF", 7, 255}, TypedValueCase{"d080", 3, 80},
                                           TypedValueCase{"h100", 3, 256}, TypedValueCase{"H020", 3, 32},
                                           // Any other letter is decimal.
                                           TypedValueCase{"q0000010", 7, 10},
                                           // The digits after the fixed count belong to the next value.
                                           TypedValueCase{"i00008509999", 7, 850}, TypedValueCase{"d0123", 3, 12},
                                           // Leading blanks, a sign, and a stop at the first non-digit.
                                           TypedValueCase{"i   0042", 7, 42}, TypedValueCase{"i-000005", 7, -5},
                                           TypedValueCase{"i00012#F", 7, 12}, TypedValueCase{"d1a3", 3, 1},
                                           TypedValueCase{"x0000fg1", 7, 15},
                                           // Cut short by the end of the text: what is there.
                                           TypedValueCase{"i0012", 7, 12}, TypedValueCase{"i", 7, 0}));

// The text "i0000001" is eight characters long, so offset 8 is just past its end and there is not
// even a letter to read. The result is 0 and not an error, so a caller cannot tell a missing value
// from a zero one.
TEST(TypedValue, PastTheEndReadsZero) {
  EXPECT_EQ(DeviceTypedValue("i0000001", 8, 7), 0);
  EXPECT_EQ(DeviceTypedValue("", 0, 3), 0);
}

TEST(ReplyDataLength, TheLetterGivesTheBase) {
  EXPECT_EQ(ReplyDataLength(zeftest::AsText(zeftest::ReplyHeader("INFO", 'd', "0000010"))), 10);
  EXPECT_EQ(ReplyDataLength(zeftest::AsText(zeftest::ReplyHeader("INFO", 'x', "0000010"))), 16);
  // Hex "1a0" is 256 + 160 = 416. In the next check the digits field is "00004#a": reading has to
  // stop at the "#", since the "a" behind it would count as a hex digit if the mark were merely
  // skipped.
  EXPECT_EQ(ReplyDataLength(zeftest::AsText(zeftest::ReplyHeader("INFO", 'h', "00001a0"))), 0x1A0);
  // The token text that follows the digits does not run into them.
  EXPECT_EQ(ReplyDataLength(zeftest::AsText(zeftest::ReplyHeader("INFO", 'x', "00004#a", "tokens"))), 4);
}

TEST(ReplyDataLength, NegativeOrBeyondAnyTransportIsRefused) {
  // This is the largest length accepted, 16777215. The next value up, hex 1000000, still fits the
  // seven digits but is refused, so the limit is a rule of its own and not a result of the field
  // width.
  EXPECT_EQ(ReplyDataLength(zeftest::AsText(zeftest::ReplyHeader("INFO", 'x', "0ffffff"))), 0xFFFFFF);
  EXPECT_EQ(RaisedCode([] { ReplyDataLength(zeftest::AsText(zeftest::ReplyHeader("INFO", 'x', "1000000"))); }),
            SDK_ERR_OUT_OF_ORDER);
  // The typed number accepts a sign, so "-000001" reads as -1 and the length check itself has to
  // turn it away.
  EXPECT_EQ(RaisedCode([] { ReplyDataLength(zeftest::AsText(zeftest::ReplyHeader("INFO", 'd', "-000001"))); }),
            SDK_ERR_OUT_OF_ORDER);
}

// Offset 12 is the four-character word, one type letter and seven digits. The blank that ends
// "#nrdWUP " is part of the token and is kept.
TEST(ReplyTokenText, RunsFromOffsetTwelveToTheFirstNul) {
  std::string reply = zeftest::AsText(zeftest::ReplyHeader("STAT", 'x', "0000000", "#nrdWUP "));
  EXPECT_EQ(ReplyTokenText(reply), "#nrdWUP ");
  // The NUL replaces the third token character, at offset 14, which leaves the two characters
  // "#n".
  reply[KRV_REPLY_TOKENS_OFFSET + 2] = '\0';
  EXPECT_EQ(ReplyTokenText(reply), "#n");
  // Seven characters end before offset 12, so there is no token text to cut out and the result is
  // empty instead of an out-of-range access.
  EXPECT_EQ(ReplyTokenText("STATx00"), "");
  // No NUL at all: up to the end of what was read.
  EXPECT_EQ(ReplyTokenText("STATx0000000#pst"), "#pst");
}

// Words are four characters long, padded with a blank where needed, as in "CAN ". A `code` of 0
// means that neither check raises an error.
struct TokenCase {
  std::string word;
  std::string tokens;
  long code;
};

void PrintTo(const TokenCase& c, std::ostream* out) { *out << '"' << c.word << c.tokens << '"'; }

class StatusTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(StatusTokenTest, TheFirstEntryInTableOrderDecides) {
  const TokenCase& c = GetParam();
  const std::string reply = zeftest::AsText(zeftest::ReplyHeader(c.word, 'x', "0000000", c.tokens));
  // Both checks run in one lambda, so the first to raise decides the code. The reply word has to
  // be checked first: for "CAN " with "#errADF PJ  " the opposite order would report a paper jam
  // instead of the cancel.
  EXPECT_EQ(RaisedCode([&] {
              KRV400DriverC::CheckReplyCode(reply);
              KRV400DriverC::CheckStatusTokens(ReplyTokenText(reply));
            }),
            c.code)
      << c.word << " " << c.tokens;
}

// Tokens are padded with blanks to a fixed width, as in "#errFB  OPN ", and the blanks belong to
// the match. Informational tokens such as "#parOK  " and "#lft" raise nothing, and they do not
// hide a later one: "#pst#atnCAN " still ends as cancelled.
INSTANTIATE_TEST_SUITE_P(
    Tokens, StatusTokenTest,
    ::testing::Values(
        TokenCase{"INFO", "", 0}, TokenCase{"INFO", "#nrdWUP #parOK  #lft", 0},
        TokenCase{"UNKN", "", KRV_ERR_UNKNOWN_REQUEST}, TokenCase{"INVD", "", KRV_ERR_INVALID_REQUEST},
        // The reply word comes before every token.
        TokenCase{"CAN ", "#errADF PJ  ", SDK_ERR_CANCELLED},
        // Table order, not position in the text.
        TokenCase{"IMG ", "#errADF PE  #errADF PJ  ", KRV_ERR_PAPER_JAM},
        TokenCase{"IMG ", "#nrdBUSY#errFB  LOCK", KRV_ERR_CR_LOCK},
        TokenCase{"STAT", "#errADF OPN ", KRV_ERR_COVER_OPEN}, TokenCase{"STAT", "#errADF ERR ", KRV_ERR_FATAL},
        TokenCase{"STAT", "#errADF LTF ", KRV_ERR_LAMP_FATAL}, TokenCase{"STAT", "#errADF DFED", KRV_ERR_DOUBLE_FEED},
        TokenCase{"STAT", "#errTPU PE  ", SDK_ERR_PAPER_OUT}, TokenCase{"STAT", "#errTPU LOCK", KRV_ERR_CR_LOCK},
        TokenCase{"STAT", "#errFB  OPN ", KRV_ERR_COVER_OPEN}, TokenCase{"STAT", "#errFB  DFED", KRV_ERR_DOUBLE_FEED},
        TokenCase{"STAT", "#nrdRSVD", KRV_ERR_NOT_READY}, TokenCase{"STAT", "#nrdBUSY", SDK_ERR_DEVICE_BUSY},
        TokenCase{"IMG ", "#pst#atnCAN ", SDK_ERR_CANCELLED}, TokenCase{"PARA", "#parFAIL", KRV_ERR_PARAMETER_FAILED},
        TokenCase{"RESA", "#parLOST", KRV_ERR_RESULT_LOST},
        // A reply word elsewhere than at the start is no reply word.
        TokenCase{"INFO", "UNKN", 0}));

TEST(StatusTokens, ATokenAfterTheFirstNulIsNotRead) {
  std::string reply = zeftest::AsText(zeftest::ReplyHeader("STAT", 'x', "0000000", "#lft"));
  // "#lft" fills offsets 12 to 15 and its NUL is at 16, so the busy token goes in at 17, behind
  // the NUL. Eight characters replace eight, which keeps the header at its size.
  reply.replace(KRV_REPLY_TOKENS_OFFSET + 5, 8, "#nrdBUSY");
  EXPECT_EQ(RaisedCode([&] { KRV400DriverC::CheckStatusTokens(ReplyTokenText(reply)); }), 0);
}

// A section runs from its heading to the next "#". "C024" is in the reply, but under "#FMTLIST",
// so asking for it under "#COLLIST" gives false. A heading that does not occur gives false as
// well, even though "RAW " stands elsewhere in the text.
TEST(ReplySectionContains, AWordCountsUpToTheNextHash) {
  const std::string reply = "#ADFTYPEFEED#COLLISTM001M008#FMTLISTRAW JPG C024";
  EXPECT_TRUE(KRV400DriverC::ReplySectionContains(reply, "#COLLIST", "M001"));
  EXPECT_TRUE(KRV400DriverC::ReplySectionContains(reply, "#COLLIST", "M008"));
  EXPECT_FALSE(KRV400DriverC::ReplySectionContains(reply, "#COLLIST", "C024"));
  EXPECT_TRUE(KRV400DriverC::ReplySectionContains(reply, "#FMTLIST", "C024"));
  EXPECT_FALSE(KRV400DriverC::ReplySectionContains(reply, "#GMMLIST", "RAW "));
}

TEST(CommandHeader, WordLetterAndSevenHexDigits) {
  // The length goes out as lower-case hex padded with zeros: 100 is hex 64, written "0000064". The
  // letter "x" tells the reader the base.
  const auto header = KRV400DriverC::BuildCommandHeader("PARA", 100);
  EXPECT_EQ(std::string(header.begin(), header.end()), "PARAx0000064");
  const auto empty = KRV400DriverC::BuildCommandHeader("FIN ", 0);
  EXPECT_EQ(std::string(empty.begin(), empty.end()), "FIN x0000000");
  // The largest length is the one that fills the seven digits with "f", 268435455.
  const auto largest = KRV400DriverC::BuildCommandHeader("IMG ", KRV_COMMAND_DATA_MAX);
  EXPECT_EQ(std::string(largest.begin(), largest.end()), "IMG xfffffff");
}

// A word of three letters would move the type letter and the digits one place forward, and a
// length above the maximum would need an eighth digit. Both are refused, so a header is never sent
// out of shape.
TEST(CommandHeader, RefusesWhatItCannotWrite) {
  EXPECT_EQ(RaisedCode([] { KRV400DriverC::BuildCommandHeader("PAR", 0); }), SDK_ERR_NOT_SUPPORTED);
  EXPECT_EQ(RaisedCode([] { KRV400DriverC::BuildCommandHeader("PARA", KRV_COMMAND_DATA_MAX + 1); }),
            SDK_ERR_NOT_SUPPORTED);
}

}  // namespace
