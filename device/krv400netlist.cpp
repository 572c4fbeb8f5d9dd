// The network scanner address list.
#include "device/krv400netlist.h"

#include <strings.h>

#include <algorithm>
#include <array>

#include "framework/sdkridevar.h"

namespace {

// Holds a list of IPv4 addresses in memory and moves it to and from one section of the settings
// file. Load and Add admit only text that KRV400IsIPv4Address accepts and keep duplicates out
// through Find, Load by skipping them and Add by deleting first. Load appends to the entries
// already held, so reading the file afresh into a used object needs Clear first.
constexpr size_t kSectionLength = 255;
constexpr int kAddressParts = 4;
constexpr int kPartMax = 255;
constexpr size_t kPartDigitsMax = 3;

std::string EntryKey(size_t n) { return KRV_KEY_NETWORK_CONFIG + std::to_string(n); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool KRV400IsIPv4Address(std::string_view text) {
  int parts = 0;
  size_t at = 0;
  for (;;) {
    size_t digits = 0;
    int value = 0;
    // Takes up to four digits, one more than a part may have, so that 1234 fails on its digit
    // count while value never exceeds 9999.
    while (at < text.size() && IsDigit(text[at]) && digits < kPartDigitsMax + 1) {
      value = value * 10 + (text[at] - '0');
      ++digits;
      ++at;
    }
    if (digits == 0 || digits > kPartDigitsMax || value > kPartMax) return false;
    // The position is already past the part, so going back by digits finds its first character: 0
    // passes, 01 does not.
    if (digits > 1 && text[at - digits] == '0') return false;
    if (++parts == kAddressParts) return at == text.size();
    if (at >= text.size() || text[at] != '.') return false;
    ++at;
  }
}

std::string KRV400NetworkDeviceName(std::string_view address) {
  std::string name(KRV_NETWORK_NAME_PREFIX);
  name += '(';
  name += address;
  name += ')';
  return name;
}

NetAddressListC::NetAddressListC(std::string_view section) : section_(section.substr(0, kSectionLength)) {}

void NetAddressListC::Clear() { entries_.clear(); }

void NetAddressListC::Load() {
  const long stored = RidevarGetInt(section_.c_str(), KRV_KEY_NETWORK_ENTRIES, 0);
  // Negative counts are raised to 0 before the cast, since as size_t they would turn huge and read
  // as 32 entries.
  const size_t count = std::min(static_cast<size_t>(std::max(stored, 0L)), KRV_NETWORK_ENTRIES_MAX);
  for (size_t n = 0; n < count && entries_.size() < KRV_NETWORK_ENTRIES_MAX; ++n) {
    std::array<char, KRV_NETWORK_ENTRY_LENGTH + 1> entry{};
    RidevarGetString(section_.c_str(), EntryKey(n).c_str(), "", entry.data(), static_cast<long>(entry.size()));
    const std::string_view address(entry.data());
    if (KRV400IsIPv4Address(address) && Find(address) == entries_.end()) entries_.emplace_back(address);
  }
}

void NetAddressListC::Save() {
  for (size_t n = 0; n < entries_.size(); ++n)
    RidevarWriteString(section_.c_str(), EntryKey(n).c_str(), entries_[n].c_str());
  // With 3 entries held, this clears the keys numbered 3 to 31.
  for (size_t n = entries_.size(); n < KRV_NETWORK_ENTRIES_MAX; ++n)
    RidevarWriteString(section_.c_str(), EntryKey(n).c_str(), nullptr);
  RidevarWriteString(section_.c_str(), KRV_KEY_NETWORK_ENTRIES, std::to_string(entries_.size()).c_str());
}

long NetAddressListC::Add(std::string_view address) {
  // Deleting first frees a place, so an address already in a full list can still move to its end.
  Delete(address);
  if (!KRV400IsIPv4Address(address)) return -1;
  if (entries_.size() < KRV_NETWORK_ENTRIES_MAX) entries_.emplace_back(address);
  return 0;
}

void NetAddressListC::Delete(std::string_view address) {
  const auto found = Find(address);
  if (found != entries_.end()) entries_.erase(found);
}

std::vector<std::string>::iterator NetAddressListC::Find(std::string_view address) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const std::string& entry) {
    return entry.size() == address.size() && strncasecmp(entry.data(), address.data(), entry.size()) == 0;
  });
}
