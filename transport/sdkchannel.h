// The name of the Citrix virtual channel that carries the sharing
// conversation: seven capital letters formed from the module's base name,
// so that the driver on the server and the one on the client machine name
// the same channel.
#pragma once

#include <string>
#include <string_view>

// Seven capitals from the base name, without regard to its case.
std::string SDKVirtualChannelNameOf(std::string_view moduleBaseName);
// Writes this module's channel name and its NUL into `out` (at least 8
// bytes) unless `out` already holds a text. The name is formed once per
// process and kept; -4433 when the module's name cannot be had.
void MakeVirtualChannelName(char *out);
