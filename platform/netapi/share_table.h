// The share table of the root: the shares published on this computer, kept
// in a file beside the drive folders so that every process of the root sees
// the same table. Changes are made under an exclusive lock of the file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "netapi/netapi.h"

namespace zefwin {

// Reads the table, lets `change` edit it and writes it back, all under the
// lock; `change` answers a status, and only NERR_Success writes.
NET_API_STATUS ChangeShareTable(const std::function<NET_API_STATUS(std::vector<NetworkShare>&)>& change);

}  // namespace zefwin
