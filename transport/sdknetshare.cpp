// Network shares by platform. Runs on the thread of the dialog or host
// message that asks for them.
#include "transport/sdknetshare.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "netapi/netapi.h"
#include "transport/sdksharelist.h"
#include "win32/code_page.h"
#include "win32/file.h"
#include "win32/module.h"
#include "win32/process.h"
#include "win32/sync.h"

namespace {

constexpr const char* kMakerFolder = "korvane";
constexpr const char* kElevationProgram = "\\zefelev.exe";
constexpr char kCreateCommand = 'S';
constexpr char kRemoveCommand = 'U';
constexpr int kWideSize = 1024;
// Only the level 50 call uses these flags: read-only access, and a share that is restored when the
// system restarts.
constexpr unsigned short kLevel50Flags = SHI50F_RDONLY | SHI50F_PERSIST;

using NetShareAddW = NET_API_STATUS(WINAPI*)(LPWSTR, DWORD, LPBYTE, LPDWORD);
using NetShareDelW = NET_API_STATUS(WINAPI*)(LPWSTR, LPWSTR, DWORD);
using NetShareAdd50 = unsigned(WINAPI*)(const char*, short, const char*, unsigned short);
using NetShareDel50 = unsigned(WINAPI*)(const char*, const char*, unsigned short);

// The cast to unsigned char matters for letters above 0x7F: a negative char handed to toupper is
// undefined behaviour.
void ToUpper(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string ElevationProgramPath() { return SDKMakerFolder() + kElevationProgram; }

// Runs the elevation program and waits for it: 0 when it ended with 0.
long RunElevation(const std::string& commandLine) {
  const std::string program = ElevationProgramPath();
  SHELLEXECUTEINFOA run{};
  run.cbSize = sizeof run;
  // SEE_MASK_NOCLOSEPROCESS makes the call fill hProcess, without which there is nothing to wait
  // on. The handle is then ours and is closed below. SEE_MASK_FLAG_NO_UI suppresses the system's
  // error box, so a failure shows only in the return value.
  run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  // This verb starts the program with administrator rights. A user who declines the prompt makes
  // ShellExecuteExA fail, which ends as SDK_ERR_FILE_OPEN.
  run.lpVerb = "runas";
  run.lpFile = program.c_str();
  run.lpParameters = commandLine.c_str();
  run.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&run) || !run.hProcess) return SDK_ERR_FILE_OPEN;
  WaitForSingleObject(run.hProcess, INFINITE);
  DWORD exitCode = 1;
  const BOOL known = GetExitCodeProcess(run.hProcess, &exitCode);
  CloseHandle(run.hProcess);
  return known && exitCode == 0 ? 0 : SDK_ERR_FILE_OPEN;
}

// Returns a writable buffer of fixed size, since the share structures take non-const pointers. The
// length -1 converts the terminator too, so up to 1023 wide characters fit. A longer text makes
// the conversion return 0 and becomes an empty string instead of a shortened name.
std::vector<WCHAR> Widen(const std::string& text) {
  std::vector<WCHAR> wide(kWideSize);
  if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.c_str(), -1, wide.data(), kWideSize) == 0) wide[0] = 0;
  wide.back() = 0;
  return wide;
}

// A function of a network share library; the library stays loaded while
// the object lives.
template <class Function>
class LibraryFunction {
 public:
  // A missing library or a missing export both leave get() null, so callers test it before calling
  // and can go on to the next library.
  LibraryFunction(const char* library, const char* name) : module_(LoadLibraryA(library)) {
    if (module_) function_ = zefwin::ProcAs<Function>(GetProcAddress(module_, name));
  }
  ~LibraryFunction() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would free the same module twice.
  LibraryFunction(const LibraryFunction&) = delete;
  LibraryFunction& operator=(const LibraryFunction&) = delete;
  Function get() const { return function_; }

 private:
  HMODULE module_;
  Function function_ = nullptr;
};

}  // namespace

std::string SDKMakerFolder() {
  char windows[kWideSize] = "";
  // A return value of at least the buffer size is the room needed, not a length written, so the
  // buffer is used only below that. "C:\WINDOWS" gains a backslash before the folder name, while a
  // root such as "C:\" keeps its single one.
  const UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  std::string folder = length < sizeof windows ? windows : "";
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + kMakerFolder;
}

// For 'S' with "C:\SCAN", "SCANS" and null, out becomes S "C:\SCAN" "SCANS" "": a null argument
// still holds its place. A final backslash is refused because it would escape the closing quote.
// After false, out holds a partly built line and must not be run.
bool SDKElevationCommandLine(char command, std::initializer_list<const char*> arguments, std::string& out) {
  out.assign(1, command);
  for (const char* argument : arguments) {
    const std::string text = argument ? argument : "";
    if (text.find('"') != std::string::npos || (!text.empty() && text.back() == '\\')) return false;
    out += " \"" + text + "\"";
  }
  return true;
}

// Both strings are changed in place, also when publishing fails, so the caller holds the name as
// it was published and can pass it to RemoveNetworkShare.
long AddNetworkShare(std::string& folder, std::string& share, const char* remark) {
  ToUpper(folder);
  ToUpper(share);
  if (SDKHasUserFolders()) {
    std::string commandLine;
    if (!SDKElevationCommandLine(kCreateCommand, {folder.c_str(), share.c_str(), remark}, commandLine))
      return SDK_ERR_FILE_OPEN;
    return RunElevation(commandLine);
  }
  std::vector<WCHAR> wideFolder = Widen(folder);
  std::vector<WCHAR> wideShare = Widen(share);
  std::vector<WCHAR> wideRemark = Widen(remark ? remark : "");
  // Declaring the object in the condition keeps the library loaded until the call has returned.
  // SVRAPI.DLL is tried only when this function cannot be found, not when it refuses the share.
  if (const LibraryFunction<NetShareAddW> add("NETAPI32.DLL", "NetShareAdd"); add.get()) {
    // The structure only points into the three wide buffers, so they must outlive the call. The
    // level argument 2 has to match SHARE_INFO_2.
    SHARE_INFO_2 info{wideShare.data(),  STYPE_DISKTREE, wideRemark.data(), ACCESS_READ, SHI_USES_UNLIMITED, 0,
                      wideFolder.data(), nullptr};
    return static_cast<long>(add.get()(nullptr, 2, reinterpret_cast<LPBYTE>(&info), nullptr));
  }
  if (const LibraryFunction<NetShareAdd50> add("SVRAPI.DLL", "NetShareAdd"); add.get()) {
    share_info_50 info{};
    // A name longer than the field is refused, not cut to another share's.
    if (share.size() >= sizeof info.shi50_netname) return SDK_ERR_FILE_OPEN;
    // The structure was zeroed and the name is shorter than its field, so the copy stays
    // terminated.
    std::memcpy(info.shi50_netname, share.c_str(), share.size());
    info.shi50_type = STYPE_DISKTREE;
    info.shi50_flags = kLevel50Flags;
    info.shi50_remark = const_cast<char*>(remark ? remark : "");
    info.shi50_path = folder.data();
    return static_cast<long>(add.get()(nullptr, 50, reinterpret_cast<const char*>(&info), sizeof info));
  }
  return SDK_ERR_FILE_OPEN;
}

// The name goes out as given, without upper-casing. Only the elevation path can report a failure;
// the libraries' answers are dropped, so 0 there does not prove that the share existed.
long RemoveNetworkShare(const std::string& share) {
  if (SDKHasUserFolders()) {
    std::string commandLine;
    if (!SDKElevationCommandLine(kRemoveCommand, {share.c_str()}, commandLine)) return SDK_ERR_FILE_OPEN;
    return RunElevation(commandLine);
  }
  if (const LibraryFunction<NetShareDelW> remove("NETAPI32.DLL", "NetShareDel"); remove.get()) {
    std::vector<WCHAR> wideShare = Widen(share);
    remove.get()(nullptr, wideShare.data(), 0);
  } else if (const LibraryFunction<NetShareDel50> remove50("SVRAPI.DLL", "NetShareDel"); remove50.get()) {
    remove50.get()(nullptr, share.c_str(), 0);
  }
  return 0;
}
