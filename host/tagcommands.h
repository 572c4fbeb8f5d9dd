// The settings commands of zefhost: list the visible settings with their
// values and choices, read and write settings by name or number, and show a
// setting's choice. All of them go through the host messages (TagClient).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/tagclient.h"

namespace zefhost {

// Every visible setting: number, name, type, value and choice, in aligned
// columns, or as one JSON document.
void ListTags(TagClient& tags, bool json, std::ostream& out);
// "Name (number) = value" for each setting named.
void GetTags(TagClient& tags, const std::vector<std::string>& names, std::ostream& out);
// Each "NAME=VALUE" in turn (a long, a rational as "n/d" or a decimal, a
// text, or for a setting that holds a length a length with its unit, see
// host/lengths.h), then every setting written as it reads back.
void SetTags(TagClient& tags, const std::vector<std::string>& assignments, std::ostream& out);
// The setting's choice with its default, one item a line.
void ShowChoices(TagClient& tags, const std::string& name, std::ostream& out);
// Sets each "NAME=VALUE" as SetTags does, then saves every setting to the
// settings file, in the section of the module and the scanner.
void SaveTags(TagClient& tags, const std::vector<std::string>& assignments, std::ostream& out);
// Restores the settings from the settings file, then shows each setting
// named. A saved value the driver refused ends it with StatusError, after
// the settings are shown.
void RestoreTags(TagClient& tags, const std::vector<std::string>& names, std::ostream& out);

// The number of a visible setting given by its name (letter case aside) or
// its number, decimal or "0x" hexadecimal; HostError for any other.
uint16_t ResolveTag(TagClient& tags, std::string_view name);
// A value typed by a user for a setting of the type.
TagValue ParseValue(ValueType type, std::string_view text);

}  // namespace zefhost
