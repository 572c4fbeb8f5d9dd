/*
 * Puts the two built libraries where Windows code would look for them and binds their entries for
 * each test. SetUp copies both files before loading either, because loading goes by the Windows
 * path that the copy creates. The entries are raw function pointers into the loaded modules, so
 * they hold only while kotrun_ and kobla_ live.
 */
#include "maker_libraries.h"

#include <filesystem>

#include "win32/path.h"

namespace zeftest {

namespace {

std::string BuiltLibrary(const char* file) {
  // Compared by its characters; a name other than kKotrunFile yields the second library, without
  // an error.
  return std::string(file) == maker::kKotrunFile ? ZEF_KOTRUN_BUILT : ZEF_KOBLA_BUILT;
}

}  // namespace

std::string MakerLibraryPath(const char* file) { return zefwin::WindowsFolder() + maker::kMakerFolder + file; }

void InstallMakerLibrary(const char* file) {
  const std::filesystem::path target = zefwin::MapPath(MakerLibraryPath(file).c_str());
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(BuiltLibrary(file), target, std::filesystem::copy_options::overwrite_existing);
}

void MakerTest::SetUp() {
  InstallMakerLibrary(maker::kKotrunFile);
  InstallMakerLibrary(maker::kKoblaFile);
  kotrun_ = std::make_unique<LoadedLibrary>(MakerLibraryPath(maker::kKotrunFile));
  kobla_ = std::make_unique<LoadedLibrary>(MakerLibraryPath(maker::kKoblaFile));
  // A failed assertion leaves SetUp here, with the five entries still null.
  ASSERT_TRUE(kotrun_->Loaded() && kobla_->Loaded()) << "last error " << GetLastError();
  init_ = kotrun_->Entry<maker::InitDDEBinFn>(maker::kInitDDEBinName);
  close_ = kotrun_->Entry<maker::CloseDDEBinFn>(maker::kCloseDDEBinName);
  new_ = kobla_->Entry<maker::DDEBinNewFn>(maker::kDDEBinNewName);
  do_ = kobla_->Entry<maker::DDEBinDoFn>(maker::kDDEBinDoName);
  delete_ = kobla_->Entry<maker::DDEBinDeleteFn>(maker::kDDEBinDeleteName);
  ASSERT_TRUE(init_ && close_ && new_ && do_ && delete_) << "a maker library entry is missing";
}

}  // namespace zeftest
