// The text of the ZEF_SCSI_BUS setting (described in aspi/aspi.h), read into
// its entries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aspi/aspi.h"

namespace zefwin {

struct BusSettingEntry {
  ScsiAddress address;
  std::string socketName;
  std::optional<std::string> description;  // a Still Image description, Windows-1252
};

// The entries in the order they are written; nothing, with the reason in
// `error`, when the text breaks a rule.
std::optional<std::vector<BusSettingEntry>> ParseBusSetting(std::string_view text, std::string& error);

}  // namespace zefwin
