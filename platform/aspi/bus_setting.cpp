/*
 * Parses a bus setting such as "0:4:0=@scan|Flatbed;1:2:0=/tmp/s" into entries of address, socket
 * name and optional description. ParseBusSetting cuts the text at semicolons, Entry splits each
 * part at its first '=' and then its first '|', and Address and Number check the figures. The
 * first bad part ends the parse with its reason in `error`; empty text gives an empty list, not a
 * failure.
 */
#include "aspi/bus_setting.h"

#include <charconv>

#include "aspi/socket_target.h"

namespace zefwin {
namespace {

// A decimal number up to `largest` that fills `text` exactly.
std::optional<uint8_t> Number(std::string_view text, unsigned largest) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [at, failure] = std::from_chars(text.data(), end, value);
  // Requiring `at` to reach the end rejects trailing characters such as "4x". The range check
  // comes before the narrowing, so 256 fails instead of becoming 0.
  if (text.empty() || failure != std::errc() || at != end || value > largest) return std::nullopt;
  return static_cast<uint8_t>(value);
}

std::optional<ScsiAddress> Address(std::string_view text) {
  const size_t first = text.find(':');
  // A missing first colon carries npos into `second`, so one test covers both.
  const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto adapter = Number(text.substr(0, first), kMaxScsiAdapters - 1);
  const auto target = Number(text.substr(first + 1, second - first - 1), scsibus::kMaxTarget);
  // A further colon lands here: "1:2:3:4" leaves "3:4", which Number refuses.
  const auto lun = Number(text.substr(second + 1), scsibus::kMaxLun);
  if (!adapter || !target || !lun) return std::nullopt;
  return ScsiAddress{*adapter, *target, *lun};
}

std::optional<BusSettingEntry> Entry(std::string_view text, std::string& error) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    error = "no '=' in \"" + std::string(text) + "\"";
    return std::nullopt;
  }
  BusSettingEntry entry;
  const auto address = Address(text.substr(0, equals));
  if (!address) {
    error = std::string("\"").append(text.substr(0, equals)).append("\" is not adapter:target:LUN (0-15:0-15:0-7)");
    return std::nullopt;
  }
  entry.address = *address;
  std::string_view rest = text.substr(equals + 1);
  const size_t bar = rest.find('|');
  // Without a bar, substr(0, npos) takes the whole rest as the socket name.
  entry.socketName = std::string(rest.substr(0, bar));
  if (!ValidSocketName(entry.socketName)) {
    error = "\"" + entry.socketName + "\" is not a socket name";
    return std::nullopt;
  }
  if (bar != std::string_view::npos) {
    entry.description = std::string(rest.substr(bar + 1));
    if (entry.description->empty()) {
      error = "an empty Still Image description";
      return std::nullopt;
    }
  }
  return entry;
}

}  // namespace

std::optional<std::vector<BusSettingEntry>> ParseBusSetting(std::string_view text, std::string& error) {
  std::vector<BusSettingEntry> entries;
  while (!text.empty()) {
    const size_t semicolon = text.find(';');
    const std::string_view part = text.substr(0, semicolon);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    // Skipping empty parts permits a trailing or doubled semicolon.
    if (part.empty()) continue;
    auto entry = Entry(part, error);
    if (!entry) return std::nullopt;
    for (const BusSettingEntry& earlier : entries) {
      // Parsed addresses are compared, not their spelling, so "00:1:0" and "0:1:0" count as
      // duplicates.
      if (earlier.address == entry->address) {
        error = "two entries for " + std::string(part.substr(0, part.find('=')));
        return std::nullopt;
      }
    }
    entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace zefwin
