// Where the probe libraries are: beside the test program, which finds them
// by bare name in its own folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "win32/path.h"

namespace zeftest {

inline std::string ProgramHostPath() { return std::filesystem::canonical("/proc/self/exe").string(); }

inline std::string ProbeHostPath(const std::string& file) {
  return (std::filesystem::path(ProgramHostPath()).parent_path() / file).string();
}

inline std::string ProbeWindowsPath(const std::string& file) { return zefwin::WindowsPathOf(ProbeHostPath(file)); }

}  // namespace zeftest
