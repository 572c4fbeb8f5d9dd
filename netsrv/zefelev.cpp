// The elevation program: publishes or withdraws one network share of this
// computer, as the driver asks when it may not do so itself.
//   zefelev S "folder" "share" "remark"   publishes the folder
//   zefelev U "share"                     withdraws the share
// Exit code 0 when it was done, 1 when the share table refused, 2 for a
// command line it does not know.
#include <cstring>
#include <string>
#include <vector>

#include "netapi/netapi.h"
#include "win32/code_page.h"

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

std::vector<WCHAR> Widen(const char* text) {
  const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::vector<WCHAR> wide(size > 0 ? static_cast<size_t>(size) : 1, 0);
  if (size > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
  return wide;
}

int Publish(const char* folder, const char* share, const char* remark) {
  std::vector<WCHAR> wideFolder = Widen(folder);
  std::vector<WCHAR> wideShare = Widen(share);
  std::vector<WCHAR> wideRemark = Widen(remark);
  SHARE_INFO_2 info{wideShare.data(),  STYPE_DISKTREE, wideRemark.data(), ACCESS_READ, SHI_USES_UNLIMITED, 0,
                    wideFolder.data(), nullptr};
  return NetShareAdd(nullptr, 2, reinterpret_cast<LPBYTE>(&info), nullptr) == NERR_Success ? kDone : kRefused;
}

int Withdraw(const char* share) {
  std::vector<WCHAR> wideShare = Widen(share);
  return NetShareDel(nullptr, wideShare.data(), 0) == NERR_Success ? kDone : kRefused;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "S") == 0) return Publish(argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "U") == 0) return Withdraw(argv[2]);
  return kUsage;
}
