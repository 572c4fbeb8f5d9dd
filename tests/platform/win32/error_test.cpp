// The last error per thread and the system error texts of FormatMessageA.
#include "win32/error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/run_thread.h"
#include "win32/memory.h"

namespace {

// Checks that failures are recorded per thread and that error codes turn into their English system
// texts. A call reports trouble by its return value and leaves the reason in the calling thread's
// last error, so the tests set a known value first and read the reason afterwards. FormatMessageA
// either fills the caller's buffer or allocates one that the caller must free with LocalFree.
// These two flags are the base of the calls below, and single rows add or drop a flag to reach a
// refusal.
constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

TEST(LastError, EachThreadHasItsOwn) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Starts as 1, so ERROR_SUCCESS below must have been read by the thread itself.
  DWORD seenByThread = 1;
  auto body = [&]() -> DWORD {
    seenByThread = GetLastError();
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  };
  zeftest::JoinThreads({zeftest::RunThread(body)});
  EXPECT_EQ(seenByThread, static_cast<DWORD>(ERROR_SUCCESS));
  // Neither the other thread's error nor starting and joining it may disturb the value set at the
  // top.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FormatMessage, SystemTextsOfTheCodesShown) {
  struct Case {
    DWORD code;
    DWORD language;
    const char* text;
  } cases[] = {
      {ERROR_SUCCESS, 0, "The operation completed successfully.\r\n"},
      {ERROR_FILE_NOT_FOUND, 0, "The system cannot find the file specified.\r\n"},
      {ERROR_ACCESS_DENIED, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), "Access is denied.\r\n"},
      {ERROR_INVALID_HANDLE, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "The handle is invalid.\r\n"},
      {ERROR_NOT_ENOUGH_MEMORY, 0, "Not enough memory resources are available to process this command.\r\n"},
      {ERROR_RESOURCE_NAME_NOT_FOUND, 0, "The specified resource name cannot be found in the image file.\r\n"},
      {ERROR_RESOURCE_TYPE_NOT_FOUND, 0, "The specified resource type cannot be found in the image file.\r\n"},
      {ERROR_CANCELLED, 0, "The operation was canceled by the user.\r\n"},
  };
  for (const Case& c : cases) {
    char text[256];
    // Without zeros in the buffer, the string comparison succeeds only if the call wrote the
    // terminator.
    std::memset(text, 'x', sizeof text);
    const DWORD length = FormatMessageA(kFromSystem, nullptr, c.code, c.language, text, sizeof text, nullptr);
    EXPECT_STREQ(text, c.text) << c.code;
    // The answer leaves out the terminator but counts the "\r\n".
    EXPECT_EQ(length, std::strlen(c.text)) << c.code;
  }
}

TEST(FormatMessage, AllocatedTextIsFreedWithLocalFree) {
  char* text = nullptr;
  // With the allocate flag the buffer argument is the address of a pointer that receives the text,
  // hence the cast, and the size is a minimum for the allocation and no longer a limit.
  const DWORD length = FormatMessageA(kFromSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_PATH_NOT_FOUND, 0,
                                      reinterpret_cast<LPSTR>(&text), 100, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, length), "The system cannot find the path specified.\r\n");
  EXPECT_GE(GlobalSize(text), 100u) << "the size asked for is the least allocated";
  // LocalFree answers null when it has freed the block.
  EXPECT_EQ(LocalFree(text), nullptr);
}

TEST(FormatMessage, FailuresSetTheLastError) {
  // 17 characters and "\r\n" make 19. A buffer of 19 lacks room for the terminator and is refused;
  // the call after the loop succeeds with 20.
  const DWORD shortLength = std::strlen("Access is denied.\r\n");
  // Every row must answer 0, set its error and leave the caller's buffer alone. The line width
  // travels in the low bits of the flags, which is why 80 is simply combined with them.
  struct Case {
    const char* what;
    DWORD flags;
    DWORD code;
    DWORD language;
    DWORD size;
    DWORD error;
  } cases[] = {
      {"a code without a text", kFromSystem, 0xFFFFEE52u, 0, 256, ERROR_MR_MID_NOT_FOUND},
      {"no room for the terminator", kFromSystem, ERROR_ACCESS_DENIED, 0, shortLength, ERROR_INSUFFICIENT_BUFFER},
      {"a language without texts", kFromSystem, ERROR_ACCESS_DENIED, 0x0407, 256, ERROR_RESOURCE_LANG_NOT_FOUND},
      {"not from the system", FORMAT_MESSAGE_IGNORE_INSERTS, ERROR_ACCESS_DENIED, 0, 256, ERROR_INVALID_PARAMETER},
      {"from a string", kFromSystem | FORMAT_MESSAGE_FROM_STRING, ERROR_ACCESS_DENIED, 0, 256,
       ERROR_INVALID_PARAMETER},
      {"a line width", kFromSystem | 80, ERROR_ACCESS_DENIED, 0, 256, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    char text[256] = "untouched";
    SetLastError(0);
    EXPECT_EQ(FormatMessageA(c.flags, nullptr, c.code, c.language, text, c.size, nullptr), 0u) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_STREQ(text, "untouched") << c.what;
  }
  char text[256];
  EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, ERROR_ACCESS_DENIED, 0, text, shortLength + 1, nullptr), shortLength)
      << "exactly enough room";
}

TEST(FormatMessage, FailedAllocationReportsNoMemory) {
  char* text = nullptr;
  // With 0 the very next allocation fails.
  zefwin::FailAllocationsAfter(0);
  SetLastError(0);
  EXPECT_EQ(FormatMessageA(kFromSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_ACCESS_DENIED, 0,
                           reinterpret_cast<LPSTR>(&text), 0, nullptr),
            0u);
  // Ends the forced failures before the checks, so that they do not reach later allocations; the
  // last error set by the call must still be there afterwards.
  zefwin::StopFailingAllocations();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(text, nullptr);
}

}  // namespace
