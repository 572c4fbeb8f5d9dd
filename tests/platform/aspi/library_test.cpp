// "wnaspi32.dll" as a program finds it: a built-in library with the four
// entry points and its file version, which a test can switch off.
#include <gtest/gtest.h>

#include "srb_builder.h"
#include "win32/error.h"
#include "win32/module.h"

namespace zeftest {
namespace {

class AspiLibraryTest : public BusTest {
 protected:
  // Puts the library back even when a failed assertion leaves a test while it is switched off, so
  // that later tests still find it.
  ~AspiLibraryTest() override { zefwin::SetBuiltinLibraryInstalled("wnaspi32.dll", true); }
};

TEST_F(AspiLibraryTest, TheLibraryServesItsEntryPoints) {
  ASSERT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, DeviceOfType(6)));
  // In capitals here, in small letters and without the extension in the next test: each form has
  // to find the same library.
  HMODULE library = LoadLibraryA("WNASPI32.DLL");
  ASSERT_NE(library, nullptr) << GetLastError();
  const auto support = zefwin::ProcAs<DWORD (*)()>(GetProcAddress(library, "GetASPI32SupportInfo"));
  const auto send = zefwin::ProcAs<DWORD (*)(LPSRB)>(GetProcAddress(library, "SendASPI32Command"));
  ASSERT_NE(support, nullptr);
  ASSERT_NE(send, nullptr);
  EXPECT_NE(GetProcAddress(library, "GetASPI32Buffer"), nullptr);
  EXPECT_NE(GetProcAddress(library, "FreeASPI32Buffer"), nullptr);
  EXPECT_EQ(GetProcAddress(library, "GetASPI32DLLVersion"), nullptr);
  // The high byte is the status, SS_COMP, and the low byte the number of adapters. The one device
  // above is on adapter 0, which makes one adapter.
  EXPECT_EQ(support(), DWORD{0x0101});
  SRB_HAInquiry inquiry = HaInquiryBlock(0);
  EXPECT_EQ(send(reinterpret_cast<LPSRB>(&inquiry)), DWORD{SS_COMP});

  zefwin::FileVersion version;
  ASSERT_TRUE(zefwin::BuiltinLibraryVersion(library, version));
  EXPECT_EQ(version.major, 4);
  EXPECT_EQ(version.minor, 60);
  EXPECT_EQ(FreeLibrary(library), TRUE);
}

TEST_F(AspiLibraryTest, SwitchedOffTheLibraryIsNotInstalled) {
  ASSERT_TRUE(zefwin::SetBuiltinLibraryInstalled("wnaspi32.dll", false));
  EXPECT_EQ(LoadLibraryA("wnaspi32.dll"), nullptr);
  // The error must be that of a missing file, as on a system where the library was never
  // installed.
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
  ASSERT_TRUE(zefwin::SetBuiltinLibraryInstalled("wnaspi32.dll", true));
  HMODULE library = LoadLibraryA("wnaspi32");
  EXPECT_NE(library, nullptr);
  FreeLibrary(library);
}

}  // namespace
}  // namespace zeftest
