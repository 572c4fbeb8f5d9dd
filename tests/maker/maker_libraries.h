// The maker's libraries for a test: installed into the test root's maker
// folder under the Windows folder, and loaded from there by full path with
// LoadLibraryA, as the driver loads them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "maker_libs.h"
#include "support/temp_root.h"
#include "win32/module.h"

namespace zeftest {

// Windows path of `file` in the maker's folder under the Windows folder.
std::string MakerLibraryPath(const char* file);

// Copies the built library `file` (maker::kKotrunFile or maker::kKoblaFile)
// into the maker's folder of the current root, making the folder.
void InstallMakerLibrary(const char* file);

// A library loaded by its full Windows path; freed at the end.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& windowsPath) : module_(LoadLibraryA(windowsPath.c_str())) {}
  ~LoadedLibrary() {
    if (module_) FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  // The entry of that plain name, null when the library lacks it.
  template <class Fn>
  Fn Entry(const char* name) const {
    return module_ ? zefwin::ProcAs<Fn>(GetProcAddress(module_, name)) : nullptr;
  }

 private:
  HMODULE module_;
};

// A test with both libraries installed in its own root and loaded from
// there, and their five entries at hand. A fresh copy per test gives each
// test fresh library state.
class MakerTest : public RootTest {
 protected:
  void SetUp() override;

  maker::InitDDEBinFn init_ = nullptr;
  maker::CloseDDEBinFn close_ = nullptr;
  maker::DDEBinNewFn new_ = nullptr;
  maker::DDEBinDoFn do_ = nullptr;
  maker::DDEBinDeleteFn delete_ = nullptr;

 private:
  std::unique_ptr<LoadedLibrary> kotrun_;
  std::unique_ptr<LoadedLibrary> kobla_;
};

}  // namespace zeftest
