// WideCharToMultiByte and MultiByteToWideChar for the system code page,
// Windows-1252: the size rules, every byte there and back, and the
// characters the code page lacks.
#include "win32/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "win32/error.h"

namespace {

// What a conversion answered and left in a buffer that starts full of 'x'.
struct Answer {
  int result;
  // Both helpers set ERROR_SUCCESS before the call, so another value here comes from the
  // conversion.
  DWORD error;
  // Widen fills only this buffer and Narrow only the other; the unused one stays empty.
  std::u16string wide;
  std::string narrow;
};

// A size of 0 passes a null buffer, which makes the call a size query. The size may not exceed the
// 16 units of the buffer, except where the call is meant to write less.
Answer Widen(const char* text, int length, int size) {
  std::u16string buffer(16, u'x');
  SetLastError(ERROR_SUCCESS);
  const int result = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, length, size ? buffer.data() : nullptr, size);
  return {result, GetLastError(), buffer, {}};
}

Answer Narrow(const char16_t* text, int length, int size) {
  std::string buffer(16, 'x');
  SetLastError(ERROR_SUCCESS);
  const int result = WideCharToMultiByte(CP_ACP, 0, text, length, size ? buffer.data() : nullptr, size, nullptr, nullptr);
  return {result, GetLastError(), {}, buffer};
}

// One row serves both directions, because each ASCII character is one byte and one 16-bit unit, so
// the counts agree.
struct SizeCase {
  const char* what;
  // -1 means that the text ends at its NUL, which is then converted and counted too.
  int length;
  int size;
  int result;
  DWORD error;
  const char* buffer;  // the first 5 units of the buffer afterwards
};

class CodePageSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CodePageSizeTest, BothDirectionsFollowTheSizeRules) {
  const SizeCase& c = GetParam();
  const Answer widened = Widen("abc", c.length, c.size);
  const Answer narrowed = Narrow(u"abc", c.length, c.size);
  EXPECT_EQ(widened.result, c.result) << c.what;
  EXPECT_EQ(narrowed.result, c.result) << c.what;
  EXPECT_EQ(widened.error, c.error) << c.what;
  EXPECT_EQ(narrowed.error, c.error) << c.what;
  // The length is given because some rows hold a NUL in the middle: "abc\0x" would otherwise end
  // after "abc" and hide whether the fifth unit was left alone.
  const std::string expected(c.buffer, 5);
  EXPECT_EQ(narrowed.narrow.substr(0, 5), expected) << c.what;
  EXPECT_EQ(widened.wide.substr(0, 5), std::u16string(expected.begin(), expected.end())) << c.what;
}

// For "abc" a length of -1 needs 4 units and a length of 3 needs 3. When the buffer is too small
// the call answers 0, yet the units that fit have been written: with length 3 and size 2 the
// buffer starts "ab" and the rest keeps its 'x'.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CodePageSizeTest,
    ::testing::Values(SizeCase{"size query with the terminator", -1, 0, 4, ERROR_SUCCESS, "xxxxx"},
                      SizeCase{"size query without it", 3, 0, 3, ERROR_SUCCESS, "xxxxx"},
                      SizeCase{"the terminator is converted", -1, 4, 4, ERROR_SUCCESS, "abc\0x"},
                      SizeCase{"room to spare", -1, 10, 4, ERROR_SUCCESS, "abc\0x"},
                      SizeCase{"no terminator with a length", 3, 3, 3, ERROR_SUCCESS, "abcxx"},
                      SizeCase{"a part of the text", 2, 10, 2, ERROR_SUCCESS, "abxxx"},
                      SizeCase{"no room for the terminator", -1, 3, 0, ERROR_INSUFFICIENT_BUFFER, "abcxx"},
                      SizeCase{"no room for the text", 3, 2, 0, ERROR_INSUFFICIENT_BUFFER, "abxxx"}));

TEST(CodePage, ATextWithALengthRunsPastItsNuls) {
  // All three units are converted, the NUL among them; the 'x' after them shows that no terminator
  // is added when a length is given.
  EXPECT_EQ(Widen("a\0b", 3, 16).wide.substr(0, 4), std::u16string(u"a\0bx", 4));
  EXPECT_EQ(Narrow(u"a\0b", 3, 16).narrow.substr(0, 4), std::string("a\0bx", 4));
}

TEST(CodePage, RefusesWhatItCannotConvert) {
  char narrow[8] = "abc";
  char16_t wide[8] = u"abc";
  // Each row spoils one argument of a call that would otherwise succeed, and both directions must
  // refuse it with the same error.
  struct Case {
    const char* what;
    UINT codePage;
    DWORD flags;
    bool noInput;
    int length;
    int size;
    // A null buffer is refused only with a size other than 0; with size 0 it is the size query of
    // the tests above.
    bool noOutput;
    // Passes the input's own address as output, cast to the other character type, since the two
    // pointers must not be equal.
    bool inPlace;
    DWORD error;
  } cases[] = {
      {"no input", CP_ACP, 0, true, -1, 8, false, false, ERROR_INVALID_PARAMETER},
      {"an empty length", CP_ACP, 0, false, 0, 8, false, false, ERROR_INVALID_PARAMETER},
      {"a length below -1", CP_ACP, 0, false, -2, 8, false, false, ERROR_INVALID_PARAMETER},
      {"a negative size", CP_ACP, 0, false, -1, -1, false, false, ERROR_INVALID_PARAMETER},
      {"a size without a buffer", CP_ACP, 0, false, -1, 8, true, false, ERROR_INVALID_PARAMETER},
      {"the input as output", CP_ACP, 0, false, -1, 8, false, true, ERROR_INVALID_PARAMETER},
      {"another code page", 437, 0, false, -1, 8, false, false, ERROR_INVALID_PARAMETER},
      {"UTF-8", 65001, 0, false, -1, 8, false, false, ERROR_INVALID_PARAMETER},
      {"an unknown flag", CP_ACP, 0x00010000, false, -1, 8, false, false, ERROR_INVALID_FLAGS},
  };
  for (const Case& c : cases) {
    char16_t wideOut[8] = {};
    char narrowOut[8] = {};
    // Cleared before each direction, so that the error of the first call cannot pass for that of
    // the second.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.noInput ? nullptr : narrow, c.length,
                                  c.noOutput ? nullptr : c.inPlace ? reinterpret_cast<char16_t*>(narrow) : wideOut,
                                  c.size),
              0)
        << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.what;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WideCharToMultiByte(c.codePage, c.flags, c.noInput ? nullptr : wide, c.length,
                                  c.noOutput ? nullptr : c.inPlace ? reinterpret_cast<char*>(wide) : narrowOut, c.size,
                                  nullptr, nullptr),
              0)
        << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.what;
  }
}

TEST(CodePage, TheFlagsCallersPassAndTheCodePageByNumberAreTaken) {
  char16_t wide[4] = {};
  char narrow[4] = {};
  // The answer 2 counts the euro sign and the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS, "\x80", -1, wide, 4), 2);
  EXPECT_EQ(wide[0], u'\u20AC');
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "\x80", -1, wide, 4), 2);
  EXPECT_EQ(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, u"\u20AC", -1, narrow, 4, nullptr, nullptr), 2);
  EXPECT_EQ(narrow[0], '\x80');
}

TEST(CodePage, EveryByteWidensToItsCharacterAndNarrowsBackToItself) {
  std::string bytes;
  // Byte b stands at index b, so wide[b] below is the character of byte b.
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  std::u16string wide(256, u'\0');
  // The length must be given, as the very first byte is a NUL. A failure stops the test here
  // because the checks below rely on all 256 units.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes.data(), 256, wide.data(), 256), 256);
  struct Sample {
    unsigned char byte;
    char16_t unit;
  } samples[] = {{0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
                 {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  // Most samples keep their value. 0x80, 0x8A and 0x9F move to characters beyond Latin-1, while
  // 0x81, which has no printable character, widens to the control U+0081.
  for (const Sample& s : samples) EXPECT_EQ(wide[s.byte], s.unit) << int{s.byte};

  std::string back(256, 'x');
  // Starts as TRUE, so FALSE afterwards shows that the call wrote it.
  BOOL usedDefault = TRUE;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide.data(), 256, back.data(), 256, nullptr, &usedDefault), 256);
  EXPECT_EQ(back, bytes);
  EXPECT_FALSE(usedDefault);
}

// The narrow text gives both the expected bytes and, by its length, the expected answer of the
// size query.
struct UnmappableCase {
  const char* what;
  std::u16string wide;
  // Null leaves the choice to the code page, which takes "?".
  const char* defaultChar;
  std::string narrow;
  BOOL usedDefault;
};

class CodePageUnmappableTest : public ::testing::TestWithParam<UnmappableCase> {};

// Asks for the size first and then converts into a buffer of exactly that size, so the two answers
// must agree, also where a surrogate pair shrinks to one byte.
TEST_P(CodePageUnmappableTest, WhatTheCodePageLacksBecomesTheDefaultCharacter) {
  const UnmappableCase& c = GetParam();
  const int length = static_cast<int>(c.wide.size());
  BOOL usedDefault = 7;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, c.wide.data(), length, nullptr, 0, c.defaultChar, &usedDefault),
            static_cast<int>(c.narrow.size()))
      << c.what;
  std::string narrow(c.narrow.size(), 'x');
  // 7 is neither TRUE nor FALSE, so the comparison below fails if the second call leaves the flag
  // alone.
  usedDefault = 7;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, c.wide.data(), length, narrow.data(), static_cast<int>(narrow.size()),
                                c.defaultChar, &usedDefault),
            static_cast<int>(c.narrow.size()))
      << c.what;
  EXPECT_EQ(narrow, c.narrow) << c.what;
  EXPECT_EQ(usedDefault, c.usedDefault) << c.what;
}

// The flag, not the output, tells a "?" of the text from a replacement: "a?" gives FALSE. A
// surrogate pair counts as one character, so the four units of the emoji row become the three
// bytes "a?c", while a lone surrogate is replaced by itself. The split literals keep the hex
// escapes from swallowing the next character: "5" and "c" are hex digits too.
INSTANTIATE_TEST_SUITE_P(
    Characters, CodePageUnmappableTest,
    ::testing::Values(
        UnmappableCase{"a letter the code page has", u"caf\u00E9", nullptr, "caf\xE9", FALSE},
        UnmappableCase{"a question mark of its own", u"a?", nullptr, "a?", FALSE},
        UnmappableCase{"the euro sign", u"\u20AC5", nullptr, "\x80" "5", FALSE},
        UnmappableCase{"no look-alike for a letter it lacks", u"\u0100b", nullptr, "?b", TRUE},
        UnmappableCase{"the C1 control that 0x80 replaces", u"\u0080", nullptr, "?", TRUE},
        UnmappableCase{"a character outside the 16 bits, once", u"a\U0001F600c", nullptr, "a?c", TRUE},
        UnmappableCase{"a lone high surrogate", u"a\xD83D" u"c", nullptr, "a?c", TRUE},
        UnmappableCase{"a lone low surrogate", u"\xDE00", nullptr, "?", TRUE},
        UnmappableCase{"the caller's default character", u"x\u4E2Dy", "*", "x*y", TRUE}));

}  // namespace
