// gethostbyname over a table of names that tests fill; no DNS.
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "winsock/address.h"
#include "winsock/call.h"

namespace zefwin {
namespace {

// Folds only ASCII letters, so the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Host names compare without regard to case.
bool SameName(const char* a, const char* b) {
  for (; *a != '\0' && Lower(*a) == Lower(*b); ++a, ++b) {
  }
  // Both texts must have ended: "host" against "hosts" stops with an 's' left over and does not
  // match.
  return *a == '\0' && *b == '\0';
}

// Process-wide, under its mutex; never destroyed.
struct HostTable {
  std::mutex mutex;
  std::vector<std::pair<std::string, u_long>> names;
};

// Built on first use, which C++ makes thread-safe for a local static.
HostTable& Hosts() {
  static HostTable& table = *new HostTable;
  return table;
}

// The answer of one thread, as on Windows: the next call overwrites it.
struct HostAnswer {
  // The hostent points into its own HostAnswer, so a copy would still refer to the original's text
  // and address.
  std::string name;
  u_long address = 0;
  char* addresses[2] = {nullptr, nullptr};
  char* aliases[1] = {nullptr};
  hostent entry{};
};

hostent* Answer(const char* name, u_long address) {
  thread_local HostAnswer answer;
  // Assigned before h_name is taken, because the assignment may move the text. It can also throw,
  // which gethostbyname catches.
  answer.name = name;
  answer.address = address;
  // Only the first slot is filled; the null in the second ends the list.
  answer.addresses[0] = reinterpret_cast<char*>(&answer.address);
  answer.entry.h_name = answer.name.data();
  answer.entry.h_aliases = answer.aliases;
  answer.entry.h_addrtype = AF_INET;
  answer.entry.h_length = sizeof answer.address;
  answer.entry.h_addr_list = answer.addresses;
  return &answer.entry;
}

// The table first, so that a test may move "localhost" too.
bool LookUp(const char* name, u_long* address) {
  HostTable& table = Hosts();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (const auto& entry : table.names) {
    // The value is copied out under the lock, so later changes to the table cannot affect the
    // answer.
    if (SameName(entry.first.c_str(), name)) {
      *address = entry.second;
      return true;
    }
  }
  if (!SameName("localhost", name)) return false;
  *address = htonl(INADDR_LOOPBACK);
  return true;
}

}  // namespace

bool SetHostAddress(const char* name, const char* address) {
  u_long value;
  if (!name || !ReadDottedAddress(address, &value)) return false;
  HostTable& table = Hosts();
  std::lock_guard<std::mutex> lock(table.mutex);
  // An existing name is overwritten, whatever its case, which keeps names unique and lets LookUp
  // stop at the first match.
  for (auto& entry : table.names) {
    if (SameName(entry.first.c_str(), name)) {
      entry.second = value;
      return true;
    }
  }
  table.names.emplace_back(name, value);
  return true;
}

void ClearHostAddresses() {
  HostTable& table = Hosts();
  std::lock_guard<std::mutex> lock(table.mutex);
  // "localhost" still resolves afterwards, through the fallback in LookUp.
  table.names.clear();
}

}  // namespace zefwin

using namespace zefwin;

hostent* WINAPI gethostbyname(const char* name) {
  if (!WinsockStarted()) {
    FailCall(WSANOTINITIALISED);
    return nullptr;
  }
  try {
    u_long address;
    // Dotted text is tried first, so a table entry named like an address is never consulted.
    if (name && (ReadDottedAddress(name, &address) || LookUp(name, &address))) return Answer(name, address);
  } catch (const std::bad_alloc&) {
    FailCall(WSAENOBUFS);
    return nullptr;
  }
  FailCall(WSAHOST_NOT_FOUND);
  return nullptr;
}
