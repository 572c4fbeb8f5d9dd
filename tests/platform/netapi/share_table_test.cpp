// The network share calls: what they publish is in the root's share table,
// for every process of the root; what they refuse leaves it unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "netapi/netapi.h"
#include "support/temp_root.h"
#include "win32/code_page.h"
#include "win32/environment.h"

namespace {

// Checks the share calls by their status and by what the share table holds afterwards. Add builds
// a wide level 2 record from plain strings for NetShareAdd, with Wide turning each byte into one
// UTF-16 unit, which is right for ASCII only. Names reads the published shares back, and the tests
// compare that list or look up a single share. The last test goes through the older SvrNetShare
// calls, whose record holds narrow strings.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

NET_API_STATUS Add(const std::string& server, const std::string& name, const std::string& path,
                   const std::string& password = "", DWORD type = STYPE_DISKTREE) {
  // The record only points at these buffers, so they are named variables that live until the call
  // returns.
  std::u16string wideServer = Wide(server), wideName = Wide(name), widePath = Wide(path), remark = u"r",
                 widePassword = Wide(password);
  SHARE_INFO_2 info{wideName.data(),    type, remark.data(),   ACCESS_READ,
                    SHI_USES_UNLIMITED, 0,    widePath.data(), widePassword.data()};
  // An empty server becomes null, which means this computer. The level 2 must match the
  // SHARE_INFO_2 layout behind the cast.
  return NetShareAdd(server.empty() ? nullptr : wideServer.data(), 2, reinterpret_cast<LPBYTE>(&info), nullptr);
}

// Names come in table order, and callers compare them as a list, so order counts as well as
// content.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const zefwin::NetworkShare& share : zefwin::NetworkShares()) names.push_back(share.name);
  return names;
}

std::string Computer() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  // Goes in as the buffer's capacity, with room for the terminator.
  DWORD size = sizeof name;
  GetComputerNameA(name, &size);
  return name;
}

class ShareTableTest : public zeftest::RootTest {};

// The cases run in order against one table: "scans" is a duplicate only because SCANS was added
// two cases before. SCANS and MORE also show that one folder may be shared under two names, and
// that this computer's own name is accepted as the server.
TEST_F(ShareTableTest, OnlyAShareThisComputerCanServeIsPublished) {
  struct Case {
    std::string server;
    std::string name;
    std::string path;
    std::string password;
    DWORD type;
    NET_API_STATUS status;
  } cases[] = {
      {"", "SCANS", "C:\\Windows", "", STYPE_DISKTREE, NERR_Success},
      {"\\\\" + Computer(), "MORE", "C:\\Windows", "", STYPE_DISKTREE, NERR_Success},
      {"", "scans", "C:\\Windows", "", STYPE_DISKTREE, NERR_DuplicateShare},
      {"\\\\ELSEWHERE", "FAR", "C:\\Windows", "", STYPE_DISKTREE, ERROR_BAD_NETPATH},
      {"", "NOFOLDER", "C:\\Missing", "", STYPE_DISKTREE, NERR_UnknownDevDir},
      {"", "A\\B", "C:\\Windows", "", STYPE_DISKTREE, ERROR_INVALID_PARAMETER},
      {"", "..", "C:\\Windows", "", STYPE_DISKTREE, ERROR_INVALID_PARAMETER},
      {"", "", "C:\\Windows", "", STYPE_DISKTREE, ERROR_INVALID_PARAMETER},
      {"", "SECRET", "C:\\Windows", "pw", STYPE_DISKTREE, ERROR_NOT_SUPPORTED},
      {"", "PRINTER", "C:\\Windows", "", 1, ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) EXPECT_EQ(Add(c.server, c.name, c.path, c.password, c.type), c.status) << c.name;
  // Two successes among ten calls leave exactly two names, so no refused call left an entry
  // behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"SCANS", "MORE"}));
}

TEST_F(ShareTableTest, AShareIsWithdrawnByNameWithoutRegardToCase) {
  ASSERT_EQ(Add("", "SCANS", "C:\\Windows"), NERR_Success);
  std::u16string name = u"scans";
  EXPECT_EQ(NetShareDel(nullptr, name.data(), 0), NERR_Success);
  // The same call again finds nothing, which shows that the first one removed the entry.
  EXPECT_EQ(NetShareDel(nullptr, name.data(), 0), NERR_NetNameNotFound);
  EXPECT_TRUE(Names().empty());
}

TEST_F(ShareTableTest, TheOlderCallsTakeTheirFixedRecordAndShortNames) {
  share_info_50 info{};
  std::strcpy(info.shi50_netname, "SCANS");
  info.shi50_flags = SHI50F_RDONLY | SHI50F_PERSIST;
  char remark[] = "r";
  char path[] = "C:\\Windows";
  info.shi50_remark = remark;
  info.shi50_path = path;
  const char* record = reinterpret_cast<const char*>(&info);
  // One byte short of the record is refused. This call and the next use the same record as the
  // successful one after them, so a share stored by either would already hold the name.
  EXPECT_EQ(SvrNetShareAdd(nullptr, 50, record, sizeof info - 1), NERR_BufTooSmall);
  EXPECT_EQ(SvrNetShareAdd(nullptr, 2, record, sizeof info), ERROR_INVALID_LEVEL);
  ASSERT_EQ(SvrNetShareAdd(nullptr, 50, record, sizeof info), NERR_Success);
  const std::optional<zefwin::NetworkShare> share = zefwin::FindNetworkShare("scans");
  ASSERT_TRUE(share);
  // The entry records which library published it.
  EXPECT_EQ(share->library, "SVRAPI.DLL");
  // The flags are kept as given. The braces make the constant a DWORD, so that both sides compare
  // as the same unsigned type.
  EXPECT_EQ(share->permissions, DWORD{SHI50F_RDONLY | SHI50F_PERSIST});
  // A name that fills the field without its terminator is not a name.
  std::memset(info.shi50_netname, 'A', sizeof info.shi50_netname);
  EXPECT_EQ(SvrNetShareAdd(nullptr, 50, record, sizeof info), ERROR_INVALID_PARAMETER);
  // The refused name did not disturb the share added before it, which can still be withdrawn.
  EXPECT_EQ(SvrNetShareDel(nullptr, "SCANS", 0), NERR_Success);
  EXPECT_TRUE(Names().empty());
}

}  // namespace
