// Reading dotted IPv4 addresses, for inet_addr and the resolver.
#pragma once

#include "winsock/winsock.h"

namespace zefwin {

// The address in network byte order; false for a text that is not one.
// Unlike inet_addr it tells "255.255.255.255" from a fault.
bool ReadDottedAddress(const char* text, u_long* address);

}  // namespace zefwin
