/*
 * Points ZEF_ROOT at a new temporary folder for the object's lifetime and puts the earlier setting
 * back at the end. The variable belongs to the whole process, so roots that overlap must end in
 * reverse order of creation.
 */
#include "support/temp_root.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "win32/path.h"

namespace zeftest {

TempRoot::TempRoot() {
  if (const char* saved = std::getenv("ZEF_ROOT")) {
    // Tells a variable set to empty text from one not set at all, which saved_root_ alone could
    // not.
    had_root_ = true;
    saved_root_ = saved;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "zefroot-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary root");
  folder_ = pattern;
  setenv("ZEF_ROOT", folder_.c_str(), 1);
  zefwin::ResetRootFolder();
  std::filesystem::create_directories(folder_ + "/C/Windows");
}

TempRoot::~TempRoot() {
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  if (had_root_) {
    setenv("ZEF_ROOT", saved_root_.c_str(), 1);
  } else {
    unsetenv("ZEF_ROOT");
  }
  zefwin::ResetRootFolder();
}

std::string TempRoot::HostPath(const std::string& relative) const { return folder_ + "/C/" + relative; }

void TempRoot::WriteFile(const std::string& relative, const std::string& contents) const {
  std::filesystem::path path = HostPath(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

std::string TempRoot::ReadFile(const std::string& relative) const {
  std::ifstream in(HostPath(relative), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zeftest
