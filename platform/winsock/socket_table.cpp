#include "winsock/socket_table.h"

#include <mutex>
#include <unordered_map>

#include "winsock/host_socket.h"

namespace zefwin {
namespace {

// Handles are multiples of 4, as on Windows, from kFirst up to kLast and
// round again; a value still in use is passed over. They stay below
// 0x80000000 so that they fit a signed 32-bit value.
constexpr SOCKET kFirst = 0x100;
constexpr SOCKET kLast = 0x7FFFFFFC;

// Process-wide, under its mutex; never destroyed, so that sockets still open
// at exit do not race static destruction.
struct SocketTable {
  std::mutex mutex;
  std::unordered_map<SOCKET, std::shared_ptr<SocketRecord>> sockets;
  SOCKET next = kFirst;
};

SocketTable& Table() {
  static SocketTable& table = *new SocketTable;
  return table;
}

}  // namespace

SocketRecord::~SocketRecord() { host::Close(fd_); }

SOCKET InsertSocket(std::shared_ptr<SocketRecord> record) {
  SocketTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  SOCKET handle = table.next;
  while (table.sockets.count(handle)) handle = handle == kLast ? kFirst : handle + 4;
  table.sockets.emplace(handle, std::move(record));
  table.next = handle == kLast ? kFirst : handle + 4;
  return handle;
}

std::shared_ptr<SocketRecord> LookupSocket(SOCKET socket) {
  SocketTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.sockets.find(socket);
  return found == table.sockets.end() ? nullptr : found->second;
}

std::shared_ptr<SocketRecord> RemoveSocket(SOCKET socket) {
  SocketTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.sockets.find(socket);
  if (found == table.sockets.end()) return nullptr;
  std::shared_ptr<SocketRecord> record = std::move(found->second);
  table.sockets.erase(found);
  record->SetClosed();
  return record;
}

void RemoveAllSockets() {
  std::unordered_map<SOCKET, std::shared_ptr<SocketRecord>> taken;
  {
    SocketTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    taken.swap(table.sockets);
  }
  // The host sockets close as `taken` goes, outside the table's lock.
  for (auto& entry : taken) entry.second->SetClosed();
}

}  // namespace zefwin
