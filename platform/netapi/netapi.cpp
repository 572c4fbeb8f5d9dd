/*
 * Publishes and withdraws shares for two libraries whose calls take different structures. Each add
 * call checks its level and buffer, copies the fields into a NetworkShare and hands it to Publish,
 * which applies the common rules; the delete calls go through Withdraw. Both edit the table only
 * inside ChangeShareTable, so a search and the edit that follows it are one step to other
 * processes. Names compare without case, across the shares of both libraries.
 */
#include "netapi/netapi.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "netapi/share_table.h"
#include "win32/code_page.h"
#include "win32/environment.h"
#include "win32/file.h"
#include "win32/module.h"
#include "win32/path.h"

namespace zefwin {
namespace {

constexpr const char* kNetApi = "NETAPI32.DLL";
constexpr const char* kSvrApi = "SVRAPI.DLL";
constexpr DWORD kLevel2 = 2;
constexpr short kLevel50 = 50;
constexpr const char* kForbiddenInName = "\\/:*?\"<>|[]+=;,";

// Registers both libraries during static initialisation. They export the same two names, so the
// entries of SVRAPI.DLL also give the different names its functions have here.
const bool kRegistered = [] {
  RegisterBuiltinLibrary(kNetApi, {{"NetShareAdd"}, {"NetShareDel"}});
  RegisterBuiltinLibrary(kSvrApi, {{"NetShareAdd", 0, "SvrNetShareAdd"}, {"NetShareDel", 0, "SvrNetShareDel"}});
  return true;
}();

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Tab and newline are among these, and the table file uses them to part fields and lines.
bool HasControl(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

std::string Narrow(LPCWSTR wide) {
  if (!wide) return std::string();
  // With -1 the size counts the terminator, which the resize below drops: "abc" gives 4, then a
  // text of 3.
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.resize(static_cast<size_t>(size - 1));
  return text;
}

// Only this computer's shares: no server, or this computer by name.
bool IsThisComputer(const std::string& server) {
  std::string_view name(server);
  // The backslashes are optional, and a name of just two backslashes counts as no server.
  if (name.substr(0, 2) == "\\\\") name.remove_prefix(2);
  char computer[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof computer;
  return name.empty() || (GetComputerNameA(computer, &size) && EqualsNoCase(name, computer));
}

bool IsShareName(const std::string& name, size_t longest) {
  return !name.empty() && name.size() <= longest && name != "." && name != ".." &&
         name.find_first_of(kForbiddenInName) == std::string::npos && !HasControl(name);
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The first failed check decides the answer: a share with both a password and a missing folder
// gets ERROR_NOT_SUPPORTED, not NERR_UnknownDevDir.
NET_API_STATUS Publish(const std::string& server, NetworkShare share, size_t longestName, bool withPassword) {
  if (!IsThisComputer(server)) return ERROR_BAD_NETPATH;
  if (!IsShareName(share.name, longestName) || HasControl(share.remark) || HasControl(share.path))
    return ERROR_INVALID_PARAMETER;
  if (withPassword || share.type != STYPE_DISKTREE) return ERROR_NOT_SUPPORTED;
  if (!IsFolder(share.path)) return NERR_UnknownDevDir;
  // Stored in full, since a relative path would mean something else to a process with another
  // current folder.
  share.path = FullWindowsPath(share.path.c_str());
  return ChangeShareTable([&](std::vector<NetworkShare>& shares) -> NET_API_STATUS {
    // Searched under the table's lock, so two processes cannot both add the same name.
    for (const NetworkShare& s : shares)
      if (EqualsNoCase(s.name, share.name)) return NERR_DuplicateShare;
    shares.push_back(share);
    return NERR_Success;
  });
}

NET_API_STATUS Withdraw(const std::string& server, const std::string& name) {
  if (!IsThisComputer(server)) return ERROR_BAD_NETPATH;
  return ChangeShareTable([&](std::vector<NetworkShare>& shares) -> NET_API_STATUS {
    for (auto s = shares.begin(); s != shares.end(); ++s) {
      if (!EqualsNoCase(s->name, name)) continue;
      // Publish admits no second share of a name, so one erase is enough; it also invalidates s,
      // hence the return at once.
      shares.erase(s);
      return NERR_Success;
    }
    return NERR_NetNameNotFound;
  });
}

}  // namespace

std::optional<NetworkShare> FindNetworkShare(const std::string& name) {
  for (const NetworkShare& share : NetworkShares())
    if (EqualsNoCase(share.name, name)) return share;
  return std::nullopt;
}

}  // namespace zefwin

NET_API_STATUS WINAPI NetShareAdd(LPWSTR servername, DWORD level, LPBYTE buf, LPDWORD parm_err) {
  if (parm_err) *parm_err = 0;
  if (level != zefwin::kLevel2) return ERROR_INVALID_LEVEL;
  if (!buf) return ERROR_INVALID_PARAMETER;
  const auto* info = reinterpret_cast<const SHARE_INFO_2*>(buf);
  zefwin::NetworkShare share;
  share.name = zefwin::Narrow(info->shi2_netname);
  share.path = zefwin::Narrow(info->shi2_path);
  share.remark = zefwin::Narrow(info->shi2_remark);
  share.type = info->shi2_type;
  share.permissions = info->shi2_permissions;
  share.maxUses = info->shi2_max_uses;
  share.library = zefwin::kNetApi;
  // A pointer to an empty text counts as no password.
  const bool withPassword = info->shi2_passwd && info->shi2_passwd[0] != 0;
  return zefwin::Publish(zefwin::Narrow(servername), share, NNLEN, withPassword);
}

NET_API_STATUS WINAPI NetShareDel(LPWSTR servername, LPWSTR netname, DWORD) {
  // Narrow would turn null into an empty name, and the answer would be that no such share was
  // found.
  if (!netname) return ERROR_INVALID_PARAMETER;
  return zefwin::Withdraw(zefwin::Narrow(servername), zefwin::Narrow(netname));
}

unsigned WINAPI SvrNetShareAdd(const char* pszServer, short sLevel, const char* pbBuffer, unsigned short cbBuffer) {
  if (sLevel != zefwin::kLevel50) return ERROR_INVALID_LEVEL;
  if (!pbBuffer) return ERROR_INVALID_PARAMETER;
  if (cbBuffer < sizeof(share_info_50)) return NERR_BufTooSmall;
  share_info_50 info;
  // Copied because the caller's bytes need not be aligned for the structure.
  std::memcpy(&info, pbBuffer, sizeof info);
  zefwin::NetworkShare share;
  // The name may fill all 13 bytes without a terminator; it then comes out 13 long and Publish
  // refuses it, as LM20_NNLEN is 12.
  share.name.assign(info.shi50_netname, strnlen(info.shi50_netname, sizeof info.shi50_netname));
  share.path = info.shi50_path ? info.shi50_path : "";
  share.remark = info.shi50_remark ? info.shi50_remark : "";
  share.type = info.shi50_type;
  share.permissions = info.shi50_flags;
  // maxUses keeps its default, as this level carries no limit.
  share.library = zefwin::kSvrApi;
  const bool withPassword = info.shi50_rw_password[0] != 0 || info.shi50_ro_password[0] != 0;
  return zefwin::Publish(pszServer ? pszServer : "", share, LM20_NNLEN, withPassword);
}

unsigned WINAPI SvrNetShareDel(const char* pszServer, const char* pszNetName, unsigned short) {
  if (!pszNetName) return ERROR_INVALID_PARAMETER;
  return zefwin::Withdraw(pszServer ? pszServer : "", pszNetName);
}
