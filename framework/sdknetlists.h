// The three lists of the network manager: the stored network scanner
// entries ("NetworkNetworkConfig"), the local scanners that can be shared
// ("NetworkLocalConfig") and the local scanners shared now
// ("NetworkSharedConfig"). Each value is the entry the user selected; each
// choice is built afresh from the settings file, the device list and the
// share list whenever it is asked for. None is saved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "include/sdkchoic.h"
#include "include/sdktags.h"

// A list shows at most this many entries.
constexpr size_t SDK_NETWORK_LIST_SIZE = 25;
// The item of a list of scanners that found none.
constexpr const char* SDK_NETWORK_LIST_NONE = "None";

// What the three lists share: the items, kept in the tag, that the choice
// lists, and the one placeholder item of a list that found nothing.
class SDKNetworkListTagC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKNetworkListTagC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  bool IsPersistent() override { return false; }
  // The items of the choice built last.
  std::span<const SDKAsciiChoiceItemC> GetEntries() const { return {entries_.data(), count_}; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
  // Appends the list's items with Append.
  virtual void BuildList() = 0;
  // The item of an empty list.
  virtual const char* GetPlaceholder() = 0;
  // Appends {text, first, 0}; an item past the last place is dropped.
  void Append(const std::string& text, long first);

 private:
  std::array<SDKAsciiChoiceItemC, SDK_NETWORK_LIST_SIZE> entries_;
  size_t count_ = 0;
};

// The stored network scanner entries: each item is an entry's connection
// text with the entry's number; an empty text when there is none. Raises
// -4433 when the module's name cannot be had.
class NetworkNetworkConfigTagBaseC : public SDKNetworkListTagC {
 public:
  explicit NetworkNetworkConfigTagBaseC(SDKDriverBaseC& driver) : SDKNetworkListTagC(driver) {}
  uint16_t GetNumber() override { return 5826; }
  const char* GetName() override { return "NetworkNetworkConfig"; }

 protected:
  void BuildList() override;
  const char* GetPlaceholder() override { return ""; }
};

// The scanners of the device list that are attached to this computer (no
// network or Citrix device), enumerated afresh; "None" when there is none.
class NetworkLocalConfigTagBaseC : public SDKNetworkListTagC {
 public:
  explicit NetworkLocalConfigTagBaseC(SDKDriverBaseC& driver) : SDKNetworkListTagC(driver) {}
  uint16_t GetNumber() override { return 5827; }
  const char* GetName() override { return "NetworkLocalConfig"; }

 protected:
  void BuildList() override;
  const char* GetPlaceholder() override { return SDK_NETWORK_LIST_NONE; }
};

// The local scanners shared now: each share of the share list whose
// settings name a local scanner, as that scanner's text followed by
// " (shared as \\COMPUTER\SHARE)"; "None" when there is none.
class NetworkSharedConfigTagBaseC : public SDKNetworkListTagC {
 public:
  explicit NetworkSharedConfigTagBaseC(SDKDriverBaseC& driver) : SDKNetworkListTagC(driver) {}
  uint16_t GetNumber() override { return 5828; }
  const char* GetName() override { return "NetworkSharedConfig"; }

 protected:
  void BuildList() override;
  const char* GetPlaceholder() override { return SDK_NETWORK_LIST_NONE; }
};
