#include "win32/environment.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "win32/error.h"

extern char** environ;

namespace zefwin {
namespace {

// The process environment is shared by all threads: every read and change
// made through the stand-in holds this lock.
std::mutex& EnvironmentLock() {
  static std::mutex lock;
  return lock;
}

// Names of the entries whose name equals `name` without regard to case.
std::vector<std::string> MatchingNamesLocked(const std::string& name) {
  std::vector<std::string> names;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    const size_t length = static_cast<size_t>(equals - *entry);
    if (length == name.size() && strncasecmp(*entry, name.c_str(), length) == 0) {
      names.emplace_back(*entry, length);
    }
  }
  return names;
}

bool ValidVariableName(LPCSTR name) { return name && *name && !std::strchr(name, '='); }

// A name that is safe as one component of a Windows path.
bool UsableComponent(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  return true;
}

std::string HostUserName() {
  std::vector<char> buffer(4096);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name) {
    return found->pw_name;
  }
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::string ComputerName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string name;
  for (const char* c = host; *c && *c != '.' && name.size() < MAX_COMPUTERNAME_LENGTH; ++c) {
    const unsigned char letter = static_cast<unsigned char>(*c);
    // Only letters, digits and "-" reach the name: it goes into paths.
    name += std::isalnum(letter) ? static_cast<char>(std::toupper(letter)) : '-';
  }
  return name.empty() ? std::string("ZEFHOST") : name;
}

// At library load, before any thread of the process uses the stand-in.
const struct DefaultEnvironment {
  DefaultEnvironment() { SetDefaultEnvironment(); }
} default_environment;

// GetComputerNameA and GetUserNameA: a buffer too small answers FALSE with
// `tooSmall` and the size needed with the NUL; a fitting one answers the
// length, with the NUL when `countNul`.
BOOL AnswerName(const std::string& name, LPSTR buffer, LPDWORD size, DWORD tooSmall, bool countNul) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(tooSmall);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed);
  *size = countNul ? needed : needed - 1;
  return TRUE;
}

}  // namespace

bool EnvironmentValue(const std::string& name, std::string& value) {
  std::lock_guard<std::mutex> guard(EnvironmentLock());
  std::vector<std::string> names = MatchingNamesLocked(name);
  if (names.empty()) return false;
  const char* found = std::getenv(names.front().c_str());
  value = found ? found : "";
  return found != nullptr;
}

void SetDefaultEnvironment() {
  std::string ignored;
  if (!EnvironmentValue("windir", ignored)) SetEnvironmentVariableA("windir", "C:\\Windows");
}

std::string UserName() {
  std::string name = HostUserName();
  return UsableComponent(name) ? name : std::string("User");
}

DWORD AnswerText(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace zefwin

using zefwin::EnvironmentLock;
using zefwin::MatchingNamesLocked;
using zefwin::ValidVariableName;

DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  std::string value;
  if (!ValidVariableName(lpName) || !zefwin::EnvironmentValue(lpName, value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // An empty value answers 0 too; the cleared last error tells it apart.
  if (value.empty()) SetLastError(ERROR_SUCCESS);
  return zefwin::AnswerText(value, lpBuffer, nSize);
}

BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
  if (!ValidVariableName(lpName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(EnvironmentLock());
  // One variable per name whatever its case: the old spellings go.
  for (const std::string& name : MatchingNamesLocked(lpName)) unsetenv(name.c_str());
  if (lpValue && setenv(lpName, lpValue, 1) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  return zefwin::AnswerName(zefwin::ComputerName(), lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
}

BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  return zefwin::AnswerName(zefwin::UserName(), lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
}

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  int64_t product = static_cast<int64_t>(nNumber) * nNumerator;
  int64_t divisor = nDenominator;
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  // Half the divisor moves the quotient away from zero before it is cut.
  const int64_t half = divisor / 2;
  const int64_t result = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}
