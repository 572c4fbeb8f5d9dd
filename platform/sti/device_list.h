// The block GetDeviceList answers: one STI_DEVICE_INFORMATIONW per device,
// then the texts the records point at, in one LocalAlloc block.
#pragma once

#include <vector>

#include "aspi/virtual_bus.h"
#include "sti/sti.h"

namespace zefwin {

// Null when there is no device or the block cannot be had (`failed` then says so).
STI_DEVICE_INFORMATIONW* BuildDeviceList(const std::vector<StillImageEntry>& devices, bool& failed);

}  // namespace zefwin
