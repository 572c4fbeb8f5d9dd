// The host stand-in on the built module: loading by path, opening and
// closing an instance, standing as its next module, and the clear errors
// for a module that cannot be used.
#include "host/modulehost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;

class ModuleHostTest : public zeftest::RootTest {
 protected:
  // A copy of `files` (from the build folder) in a folder of the root.
  std::string CopyToRoot(std::initializer_list<const char*> files) {
    const fs::path folder = root_.HostPath("modules");
    fs::create_directories(folder);
    for (const char* file : files)
      fs::copy_file(fs::path(ZEF_MODULE).parent_path() / file, folder / file);
    return (folder / "KRV400.ZFN").string();
  }

  static std::string ErrorOf(const std::string& path) {
    try {
      zefhost::ModuleHost host(path);
    } catch (const zefhost::HostError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(ModuleHostTest, TheModuleOpensAndClosesByItsPath) {
  zefhost::ModuleHost host(ZEF_MODULE);
  EXPECT_EQ(host.ModuleName(), "KRV400");
  ASSERT_EQ(host.Open(), 0);
  ASSERT_TRUE(host.IsOpen());
  EXPECT_EQ(host.Block()->size, 540);
  EXPECT_NE(host.Block()->driver, nullptr);
  EXPECT_EQ(host.Close(), 0);
  EXPECT_FALSE(host.IsOpen());
  // The same module opens again after a close.
  EXPECT_EQ(host.Open(), 0);
}

TEST_F(ModuleHostTest, TheNextModuleRecordsWhatTheModulePassesOn) {
  zefhost::ModuleHost host(ZEF_MODULE);
  ASSERT_EQ(host.Open(), 0);
  zefhost::NextModule next;
  next.AnswerWith(0x0777, 12);
  ASSERT_EQ(host.SetNext(next), 0);
  const char text[] = "A4";
  EXPECT_EQ(host.Send(0x3777, 5, nullptr), 12);
  EXPECT_EQ(host.Send(ZEF_TAG_SET_ASCII, 4242, const_cast<char*>(text)), 0);
  ASSERT_EQ(next.Received().size(), 2u);
  EXPECT_EQ(next.Received()[0].code, 0x0777);
  EXPECT_EQ(next.Received()[0].p1, 5);
  EXPECT_EQ(next.Received()[1].Code(), ZEF_TAG_SET_ASCII);
  EXPECT_EQ(std::string(next.Received()[1].data.begin(), next.Received()[1].data.end()), std::string("A4", 3));
}

TEST_F(ModuleHostTest, AModuleThatCannotBeUsedIsNamedClearly) {
  EXPECT_NE(ErrorOf(root_.HostPath("none/KRV400.ZFN")).find("does not exist"), std::string::npos);
  EXPECT_NE(ErrorOf(CopyToRoot({"KRV400.ZFN"})).find("LK1.dll is missing"), std::string::npos);
  const std::string kit = (fs::path(ZEF_MODULE).parent_path() / "LK1.dll").string();
  EXPECT_NE(ErrorOf(kit).find("has no ZefMain"), std::string::npos);
}

TEST_F(ModuleHostTest, ACopyWithItsKitRuntimeLoadsFromAnyFolder) {
  zefhost::ModuleHost host(CopyToRoot({"KRV400.ZFN", "LK1.dll"}));
  EXPECT_EQ(host.Open(), 0);
}

}  // namespace
