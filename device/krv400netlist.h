// The network scanner address list: the IPv4 addresses of the scanners that
// the driver reaches over their own network link, kept in the settings file
// under "NetworkEntries" (the count) and "NetworkConfig0", "NetworkConfig1",
// ... (one address each) in the section named after the module. Each user
// of the list loads its own copy, changes it and saves it back at once, so
// the file is the only lasting copy.
//
// The device list offers every stored address as a device named
// KRV_NETWORK_NAME_PREFIX and the address in round brackets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* KRV_KEY_NETWORK_ENTRIES = "NetworkEntries";
constexpr const char* KRV_KEY_NETWORK_CONFIG = "NetworkConfig";
// The list holds at most this many addresses; a further one is not added.
constexpr size_t KRV_NETWORK_ENTRIES_MAX = 32;
// The longest text the settings file gives an entry.
constexpr size_t KRV_NETWORK_ENTRY_LENGTH = 255;

// What the device name of a scanner on its own network link begins with;
// the address follows in round brackets. Compared without regard to case.
constexpr const char* KRV_NETWORK_NAME_PREFIX = "TOVAK Network - ";

// Whether the text is an IPv4 address in the form A.B.C.D, each part a
// number from 0 to 255 without a leading zero (a leading zero would be read
// as octal by the link's address conversion).
bool KRV400IsIPv4Address(std::string_view text);

// "TOVAK Network - (address)".
std::string KRV400NetworkDeviceName(std::string_view address);

class NetAddressListC {
 public:
  // The list of the settings file section `section` (at most 255
  // characters of it are used), empty until loaded.
  explicit NetAddressListC(std::string_view section);
  virtual ~NetAddressListC() = default;

  // Forgets every entry.
  virtual void Clear();
  // Appends the stored entries. The file is outside input: a count below 0
  // reads as 0, one above KRV_NETWORK_ENTRIES_MAX as that many, and an
  // entry that is missing, not an address, or already listed is skipped.
  virtual void Load();
  // Writes every entry and then the count; keys of entries beyond the count
  // that this list could have written are removed, so a removed address
  // does not stay in the file.
  virtual void Save();
  // Moves an address already listed to the end; a new one is appended.
  // Answers -1, with the list unchanged but for that removal, for a text
  // that is no IPv4 address; a full list takes nothing and answers 0.
  virtual long Add(std::string_view address);
  // Removes the first entry equal to the address, compared without regard
  // to case; nothing happens when there is none.
  virtual void Delete(std::string_view address);

  size_t GetCount() const { return entries_.size(); }
  // The entry at `index`, which must be below GetCount().
  const std::string& GetEntry(size_t index) const { return entries_.at(index); }
  const std::vector<std::string>& GetEntries() const { return entries_; }

 private:
  // The entry equal to the address without regard to case, or end().
  std::vector<std::string>::iterator Find(std::string_view address);

  std::string section_;
  std::vector<std::string> entries_;
};
