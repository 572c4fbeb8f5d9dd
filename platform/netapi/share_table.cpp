/*
 * Keeps the shares in a text file that is read afresh for each call and replaced whole on each
 * change. A change holds an exclusive lock from reading to writing, so that another process's
 * change is not lost between the two. Plain reading takes the same lock.
 */
#include "netapi/share_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "win32/path.h"

namespace zefwin {
namespace {

constexpr const char* kTableFile = "/netshares.txt";
constexpr char kField = '\t';

std::string TablePath() { return RootFolder() + kTableFile; }

// Holds the table's lock file open and locked for the life of the object.
class TableLock {
 public:
  // The lock is on a file of its own because WriteTable replaces the table by renaming; a lock on
  // the table would stay with the old file.
  TableLock() : fd_(open((TablePath() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~TableLock() {
    if (fd_ >= 0) close(fd_);
  }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// One share per line, its fields separated by tabs (no field holds one:
// the publishing calls refuse control characters).
std::vector<NetworkShare> ReadTable() {
  std::vector<NetworkShare> shares;
  std::ifstream in(TablePath());
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, kField);) fields.push_back(field);
    // An empty remark still counts, as two tabs in a row give an empty field. A line with another
    // count is skipped, and is gone after the next write.
    if (fields.size() != 7) continue;
    NetworkShare share;
    share.name = fields[0];
    share.path = fields[1];
    share.remark = fields[2];
    share.type = static_cast<DWORD>(std::strtoul(fields[3].c_str(), nullptr, 10));
    share.permissions = static_cast<DWORD>(std::strtoul(fields[4].c_str(), nullptr, 10));
    share.maxUses = static_cast<DWORD>(std::strtoul(fields[5].c_str(), nullptr, 10));
    share.library = fields[6];
    shares.push_back(share);
  }
  return shares;
}

bool WriteTable(const std::vector<NetworkShare>& shares) {
  const std::string path = TablePath();
  const std::string fresh = path + ".new";
  {
    std::ofstream out(fresh, std::ios::trunc);
    for (const NetworkShare& s : shares)
      out << s.name << kField << s.path << kField << s.remark << kField << s.type << kField << s.permissions << kField
          << s.maxUses << kField << s.library << '\n';
    // On failure the old table is still in place, as only the new file was touched.
    if (!out.flush()) return false;
  }
  return std::rename(fresh.c_str(), path.c_str()) == 0;
}

}  // namespace

NET_API_STATUS ChangeShareTable(const std::function<NET_API_STATUS(std::vector<NetworkShare>&)>& change) {
  const TableLock lock;
  if (!lock.Held()) return ERROR_ACCESS_DENIED;
  std::vector<NetworkShare> shares = ReadTable();
  // change must not call NetworkShares or FindNetworkShare: they open the lock file again, and
  // flock would wait for the lock this call holds.
  const NET_API_STATUS status = change(shares);
  if (status != NERR_Success) return status;
  return WriteTable(shares) ? NERR_Success : ERROR_ACCESS_DENIED;
}

std::vector<NetworkShare> NetworkShares() {
  const TableLock lock;
  return ReadTable();
}

}  // namespace zefwin
