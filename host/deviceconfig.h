// The device a driver module was last set to open, as the module keeps it
// in its settings file "ridevar.ini": the model and the connection in the
// section named after the module. The host reads it to know whether there
// is a device to open at all.
#pragma once

#include <string>

namespace zefhost {

// "model on connection", or empty when the settings file does not name
// both. The user's copy is read first, then the one for every user, then
// the one in the Windows folder, key by key.
std::string ConfiguredDevice(const std::string& moduleName);

}  // namespace zefhost
