/*
 * Turns a CSIDL number into a Windows path, makes that folder on the host, and copies the path
 * into the caller's buffer. Both shell calls go through AnsweredFolder, which checks the failure
 * switch before StandardFolder creates anything. An empty string means "no folder" at each step.
 */
#include "win32/shell.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "win32/environment.h"
#include "win32/path.h"

namespace zefwin {
namespace {

// Set by tests from any thread, read by every lookup: atomic.
std::atomic<bool> special_folder_failure{false};

std::string FolderOf(int csidl) {
  // Drops the flag bits first: 0x801A (CSIDL_APPDATA with CSIDL_FLAG_CREATE) becomes 0x001A.
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA:
      return "C:\\Users\\" + UserName() + "\\AppData\\Roaming";
    case CSIDL_LOCAL_APPDATA:
      return "C:\\Users\\" + UserName() + "\\AppData\\Local";
    case CSIDL_COMMON_APPDATA:
      return "C:\\ProgramData";
    case CSIDL_WINDOWS:
      return WindowsFolder();
    default:
      return std::string();
  }
}

// The folder of a lookup that may answer, or empty.
std::string AnsweredFolder(int csidl) {
  return special_folder_failure.load() ? std::string() : StandardFolder(csidl);
}

}  // namespace

std::string StandardFolder(int csidl) {
  std::string folder = FolderOf(csidl);
  if (!folder.empty()) {
    std::error_code ignored;  // a folder that cannot be made fails the caller's next step
    std::filesystem::create_directories(MapPath(folder.c_str()), ignored);
  }
  return folder;
}

void SetSpecialFolderFailure(bool fail) { special_folder_failure.store(fail); }

}  // namespace zefwin

BOOL WINAPI SHGetSpecialFolderPathA(HWND, LPSTR lpszPath, int csidl, BOOL) {
  const std::string folder = zefwin::AnsweredFolder(csidl);
  // The size must stay below MAX_PATH to leave room for the NUL; on failure the buffer is left
  // untouched.
  if (!lpszPath || folder.empty() || folder.size() >= MAX_PATH) return FALSE;
  std::memcpy(lpszPath, folder.c_str(), folder.size() + 1);
  return TRUE;
}

HRESULT WINAPI SHGetFolderPathA(HWND, int nFolder, HANDLE, DWORD, LPSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  pszPath[0] = '\0';
  // Asks FolderOf, which ignores the failure switch, so an unknown folder gives E_INVALIDARG even
  // while lookups are set to fail with E_FAIL.
  if (zefwin::FolderOf(nFolder).empty()) return E_INVALIDARG;
  const std::string folder = zefwin::AnsweredFolder(nFolder);
  if (folder.empty() || folder.size() >= MAX_PATH) return E_FAIL;
  std::memcpy(pszPath, folder.c_str(), folder.size() + 1);
  return S_OK;
}
