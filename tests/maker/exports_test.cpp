// Each library, loaded by full path from the maker's folder under the
// Windows folder, answers its own entries by their plain names and no other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maker_libraries.h"

namespace {

TEST(MakerExportsTest, EachLibraryExportsItsOwnEntriesByPlainName) {
  struct Case {
    const char* file;
    std::vector<const char*> own;
    std::vector<const char*> foreign;
  };
  const std::vector<Case> cases = {
      {maker::kKotrunFile,
       {maker::kInitDDEBinName, maker::kCloseDDEBinName},
       {maker::kDDEBinNewName, maker::kDDEBinDoName, maker::kDDEBinDeleteName, "_IMGFLT_InitDDEBin@12"}},
      {maker::kKoblaFile,
       {maker::kDDEBinNewName, maker::kDDEBinDoName, maker::kDDEBinDeleteName},
       {maker::kInitDDEBinName, maker::kCloseDDEBinName, "_DDEBinDo@12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    zeftest::TempRoot root;
    zeftest::InstallMakerLibrary(c.file);
    const zeftest::LoadedLibrary library(zeftest::MakerLibraryPath(c.file));
    ASSERT_TRUE(library.Loaded());
    for (const char* name : c.own) EXPECT_NE(library.Entry<FARPROC>(name), nullptr) << name;
    for (const char* name : c.foreign) EXPECT_EQ(library.Entry<FARPROC>(name), nullptr) << name;
  }
}

}  // namespace
