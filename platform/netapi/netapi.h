// Network share management: NetShareAdd and NetShareDel as "NETAPI32.DLL"
// serves them (level 2, wide texts) and as "SVRAPI.DLL" serves them (level
// 50, narrow texts). Both are built-in libraries; a test switches one off
// to play "not installed" (zefwin::SetBuiltinLibraryInstalled).
//
// There is no file server here: publishing a share records its name,
// folder, remark, type and permissions in the share table of the root
// (zefwin::NetworkShares), which every process of the same root reads, so
// that tests and the networking server see what was published. Only this
// computer's shares are managed (no server name, or this computer's).
//
// A share name is at most NNLEN characters (12 at level 50) and holds none
// of  \ / : * ? " < > | [ ] + = ; ,  nor is it "." or "..". The folder must
// exist. Passwords are not kept: a share with one is refused
// (ERROR_NOT_SUPPORTED), as is any type but STYPE_DISKTREE.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win32/error.h"
#include "win32/types.h"

typedef DWORD NET_API_STATUS;

#define NERR_Success 0
#define NERR_UnknownDevDir 2116ul
#define NERR_DuplicateShare 2118ul
#define NERR_BufTooSmall 2123ul
#define NERR_NetNameNotFound 2310ul
#ifndef ERROR_BAD_NETPATH
#define ERROR_BAD_NETPATH 53ul
#endif
#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124ul
#endif

#define STYPE_DISKTREE 0ul
#define ACCESS_READ 0x01ul
#define SHI_USES_UNLIMITED 0xFFFFFFFFul
#define SHI50F_RDONLY 0x0001u
#define SHI50F_FULL 0x0002u
#define SHI50F_PERSIST 0x0100u

#define NNLEN 80
#define LM20_NNLEN 12
#define SHPWLEN 8

typedef struct _SHARE_INFO_2 {
  LPWSTR shi2_netname;
  DWORD shi2_type;
  LPWSTR shi2_remark;
  DWORD shi2_permissions;
  DWORD shi2_max_uses;
  DWORD shi2_current_uses;
  LPWSTR shi2_path;
  LPWSTR shi2_passwd;
} SHARE_INFO_2;
static_assert(sizeof(SHARE_INFO_2) == 32, "SHARE_INFO_2 keeps its Windows layout");

struct share_info_50 {
  char shi50_netname[LM20_NNLEN + 1];
  unsigned char shi50_type;
  unsigned short shi50_flags;
  char* shi50_remark;
  char* shi50_path;
  char shi50_rw_password[SHPWLEN + 1];
  char shi50_ro_password[SHPWLEN + 1];
};
static_assert(sizeof(share_info_50) == 44, "share_info_50 keeps its Windows layout");

// NETAPI32.DLL. Level 2 only; `parm_err`, when given, gets 0.
ZEFWIN_API NET_API_STATUS WINAPI NetShareAdd(LPWSTR servername, DWORD level, LPBYTE buf, LPDWORD parm_err);
ZEFWIN_API NET_API_STATUS WINAPI NetShareDel(LPWSTR servername, LPWSTR netname, DWORD reserved);

// SVRAPI.DLL's NetShareAdd and NetShareDel, under these names in
// libzefwin.so. Level 50 only; `cbBuffer` must hold a share_info_50.
ZEFWIN_API unsigned WINAPI SvrNetShareAdd(const char* pszServer, short sLevel, const char* pbBuffer,
                                          unsigned short cbBuffer);
ZEFWIN_API unsigned WINAPI SvrNetShareDel(const char* pszServer, const char* pszNetName, unsigned short usReserved);

namespace zefwin {

// One published share as the share table keeps it.
struct NetworkShare {
  std::string name;    // as it was published
  std::string path;    // the folder, a full Windows path
  std::string remark;
  DWORD type = STYPE_DISKTREE;
  DWORD permissions = 0;  // ACCESS_* (level 2) or SHI50F_* (level 50)
  DWORD maxUses = SHI_USES_UNLIMITED;
  std::string library;  // "NETAPI32.DLL" or "SVRAPI.DLL"
};

// The shares of the root, in the order they were published.
ZEFWIN_EXPORT std::vector<NetworkShare> NetworkShares();
// By name, without regard to case.
ZEFWIN_EXPORT std::optional<NetworkShare> FindNetworkShare(const std::string& name);

}  // namespace zefwin
