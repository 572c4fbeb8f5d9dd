// Environment variables with their size rules and names without case, the
// default "windir", computer and user names, and MulDiv's rounding.
#include "win32/environment.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/error.h"

namespace {

// Each test starts without the variables it uses and leaves none behind.
class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override {
    Clear();
    // The windir test removes the variable, so the value found at construction is put back for the
    // tests that follow.
    if (had_windir_) SetEnvironmentVariableA("windir", windir_.c_str());
  }

  void Clear() {
    // unsetenv heeds case, so each spelling that a test may leave behind is removed by itself.
    for (const char* name : {"ZEF_TEST_VAR", "Zef_Mixed", "ZEF_MIXED", "zef_mixed"}) unsetenv(name);
  }

  // Must stay declared before had_windir_: members are initialised in this order, and the
  // initialiser of had_windir_ writes the value into this string.
  std::string windir_;
  bool had_windir_ = zefwin::EnvironmentValue("windir", windir_);
};

TEST_F(EnvironmentTest, ValuesAnswerTheSizeTheyNeed) {
  ASSERT_TRUE(SetEnvironmentVariableA("ZEF_TEST_VAR", "value"));
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // Too little room answers the size with the NUL, 5 + 1 = 6; success answers the length without
  // it, 5. A caller tells them apart by comparing the answer with its buffer size.
  EXPECT_EQ(GetEnvironmentVariableA("ZEF_TEST_VAR", nullptr, 0), 6u);
  EXPECT_EQ(GetEnvironmentVariableA("ZEF_TEST_VAR", buffer, 5), 6u);
  EXPECT_EQ(buffer[0], '#') << "a buffer too small stays as it was";
  EXPECT_EQ(GetEnvironmentVariableA("ZEF_TEST_VAR", buffer, 6), 5u);
  EXPECT_STREQ(buffer, "value");

  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableA("ZEF_MISSING_VAR", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

  // An empty value also answers 0, with no error.
  ASSERT_TRUE(SetEnvironmentVariableA("ZEF_TEST_VAR", ""));
  // A value other than ERROR_SUCCESS shows that the call itself clears the error, which is the
  // only way to tell an empty value from a missing one.
  SetLastError(12345);
  EXPECT_EQ(GetEnvironmentVariableA("ZEF_TEST_VAR", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_STREQ(buffer, "");
}

TEST_F(EnvironmentTest, NamesMatchWithoutCase) {
  ASSERT_TRUE(SetEnvironmentVariableA("Zef_Mixed", "1"));
  char buffer[16];
  EXPECT_EQ(GetEnvironmentVariableA("ZEF_MIXED", buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "1");
  // Setting under another spelling replaces the one variable.
  ASSERT_TRUE(SetEnvironmentVariableA("ZEF_MIXED", "2"));
  // getenv heeds case, so null here proves that the old spelling is gone and not merely hidden by
  // the new one.
  EXPECT_EQ(std::getenv("Zef_Mixed"), nullptr);
  EXPECT_EQ(GetEnvironmentVariableA("zef_mixed", buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "2");
  // A null value deletes it, whatever the spelling.
  ASSERT_TRUE(SetEnvironmentVariableA("zef_MIXED", nullptr));
  EXPECT_EQ(std::getenv("ZEF_MIXED"), nullptr);
  EXPECT_EQ(GetEnvironmentVariableA("ZEF_MIXED", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST_F(EnvironmentTest, NamesMustBeUsable) {
  // The cast gives the list one element type; a bare nullptr would not match the two strings.
  for (const char* name : {"", "A=B", static_cast<const char*>(nullptr)}) {
    SetLastError(0);
    EXPECT_FALSE(SetEnvironmentVariableA(name, "x")) << (name ? name : "null");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(EnvironmentTest, WindirIsSetOnlyWhenAbsent) {
  unsetenv("windir");
  zefwin::SetDefaultEnvironment();
  char buffer[MAX_PATH];
  // "C:\Windows" has 10 characters.
  EXPECT_EQ(GetEnvironmentVariableA("windir", buffer, sizeof buffer), 10u);
  EXPECT_STREQ(buffer, "C:\\Windows");

  unsetenv("windir");
  // Set through the host's call, so that the variable stands under a spelling other than the
  // default's. The default must then leave it alone and add no second one.
  ASSERT_EQ(setenv("WINDIR", "D:\\WinNT", 1), 0);
  zefwin::SetDefaultEnvironment();
  EXPECT_EQ(std::getenv("windir"), nullptr);
  EXPECT_EQ(GetEnvironmentVariableA("windir", buffer, sizeof buffer), 8u);
  EXPECT_STREQ(buffer, "D:\\WinNT");
  // Clear does not know this name, so it is removed here, before TearDown restores the earlier
  // value.
  unsetenv("WINDIR");
}

TEST(NameTest, NamesAnswerTheSizeTheyNeed) {
  struct Case {
    const char* call;
    BOOL (*answer)(LPSTR, LPDWORD);
    DWORD tooSmall;
    DWORD nulOnSuccess;  // 1 when a success counts the NUL
  } cases[] = {
      {"GetComputerNameA", GetComputerNameA, ERROR_BUFFER_OVERFLOW, 0},
      {"GetUserNameA", GetUserNameA, ERROR_INSUFFICIENT_BUFFER, 1},
  };
  for (const Case& c : cases) {
    char buffer[UNLEN + 1];
    std::memset(buffer, '#', sizeof buffer);
    // Room for the NUL alone is too small for a name that is not empty; the call then puts the
    // needed size, NUL included, into the same variable.
    DWORD size = 1;
    EXPECT_FALSE(c.answer(buffer, &size)) << c.call;
    EXPECT_EQ(GetLastError(), c.tooSmall) << c.call;
    EXPECT_EQ(buffer[0], '#') << c.call << ": a buffer too small stays as it was";
    const DWORD needed = size;
    ASSERT_GE(needed, 2u) << c.call;
    // Offers exactly the needed size, the least that must succeed.
    EXPECT_TRUE(c.answer(buffer, &size)) << c.call;
    EXPECT_EQ(std::strlen(buffer) + 1, needed) << c.call;
    // For a name of 4 characters needed is 5: GetComputerNameA then leaves 4 and GetUserNameA
    // leaves 5.
    EXPECT_EQ(size, needed - 1 + c.nulOnSuccess) << c.call;
  }
}

TEST(NameTest, ComputerNameIsShortAndPlain) {
  char buffer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof buffer;
  // The buffer holds MAX_COMPUTERNAME_LENGTH characters and the NUL, so success also bounds the
  // length of the name.
  ASSERT_TRUE(GetComputerNameA(buffer, &size));
  // The name goes into "\\computer\share" paths: capitals, digits and "-" only.
  for (const char* c = buffer; *c; ++c) EXPECT_TRUE(std::isupper(*c) || std::isdigit(*c) || *c == '-') << buffer;
}

TEST(NameTest, UserNameIsTheHostUser) {
  char buffer[UNLEN + 1];
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetUserNameA(buffer, &size));
  // The expected name is that of the effective user, not of the real one.
  const passwd* host = getpwuid(geteuid());
  ASSERT_NE(host, nullptr);
  EXPECT_STREQ(buffer, host->pw_name);
}

TEST(MulDivTest, RoundsHalfAwayFromZeroOver64Bits) {
  // Halves move away from zero: 5 / 2 gives 3, -5 / 2 gives -3, and 32767 * 100 / 200 = 16383.5
  // gives 16384. INT_MAX * INT_MAX passes only with a 64-bit product. A zero denominator or a
  // result beyond 32 bits answers -1, which is also the proper result of -1 * 1 / 1, so callers
  // cannot tell a failure by the value alone.
  struct Case {
    int number, numerator, denominator, result;
  } cases[] = {
      {10, 3, 2, 15},
      {5, 1, 2, 3},
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {5, 1, -2, -3},
      {-5, -1, 2, 3},
      {-5, -1, -2, -3},
      {7, 1, 3, 2},
      {8, 1, 3, 3},
      {-8, 1, 3, -3},
      {32767, 100, 200, 16384},
      {-1, 1, 1, -1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, 1, 1, INT_MIN},
      {1, 1, 0, -1},
      {0, 5, 0, -1},
      {0x10000, 0x10000, 1, -1},  // 2^32 does not fit
      {INT_MIN, 1, -1, -1},       // 2^31 does not fit
      {INT_MIN, -1, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

}  // namespace
