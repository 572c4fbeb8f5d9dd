// Reading the module's device choice from its settings file.
#include "host/deviceconfig.h"

#include "win32/profile.h"
#include "win32/shell.h"

namespace zefhost {

namespace {

// Builds the text of the configured device from two settings, looking each one up on its own
// through the copies of the settings file, so model and connection may come from different copies.
constexpr const char* kFolder = "\\OVRA Drivers\\ridevar.ini";
constexpr const char* kLegacyCopy = "ridevar.ini";
// What a read answers for a key the copy lacks.
constexpr const char* kAbsent = "\x01\x02";
constexpr DWORD kValueSize = 256;

std::string CopyIn(int folder) {
  char path[MAX_PATH] = "";
  if (!SHGetSpecialFolderPathA(nullptr, path, folder, FALSE)) return std::string();
  return std::string(path) + kFolder;
}

std::string Value(const std::string& section, const char* key) {
  for (const std::string& file : {CopyIn(CSIDL_APPDATA), CopyIn(CSIDL_COMMON_APPDATA), std::string(kLegacyCopy)}) {
    if (file.empty()) continue;
    char value[kValueSize] = "";
    GetPrivateProfileStringA(section.c_str(), key, kAbsent, value, kValueSize, file.c_str());
    // A key that is present but empty differs from kAbsent and ends the search, so a blank value
    // in an earlier copy hides the later ones.
    if (std::string(value) != kAbsent) return value;
  }
  return std::string();
}

}  // namespace

std::string ConfiguredDevice(const std::string& moduleName) {
  const std::string model = Value(moduleName, "Model");
  const std::string connection = Value(moduleName, "Connection");
  if (model.empty() || connection.empty()) return std::string();
  return model + " on " + connection;
}

}  // namespace zefhost
