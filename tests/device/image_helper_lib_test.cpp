// The maker's image libraries as the driver holds them: loaded by full
// path from the maker's folder under the Windows folder, their entries
// callable only while loaded, and missing pieces reported, never called.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "device/krv400imagelib.h"
#include "device/scripted_driver.h"
#include "maker_libraries.h"
#include "support/temp_root.h"
#include "win32/environment.h"
#include "win32/thread.h"

namespace {

// A 4 x 2 gray page as Kotrun takes it.
struct Page {
  maker::GeometryRecord geometry{4, 2, 4, 4, 2, 4, 8, 0};
  maker::ScanRecord scan{1, 300, {}};
};

// Each test constructs its library object after installing the files it wants, since the loading
// happens in the constructor. The owner is a fixture member and so outlives those local objects.
class ImageHelperLibTest : public zeftest::RootTest {
 protected:
  KRV400IoC owner_;
};

// Nothing of the libraries is called: every entry reports it.
void ExpectNothingCallable(ImageHelperLibC& library) {
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_FALSE(library.IsReady());
  Page page;
  // Starts as null so that the check after the failed init shows that nothing was written to it.
  // The same null is then handed to the close call, which must answer with the error code.
  maker::KotrunProcessor* processor = nullptr;
  EXPECT_EQ(library.InitDDEBin(&page.geometry, &page.scan, &processor), KRV_KOTRUN_UNAVAILABLE);
  EXPECT_EQ(processor, nullptr);
  EXPECT_EQ(library.CloseDDEBin(processor), KRV_KOTRUN_UNAVAILABLE);
  // The Kobla entries report absence with their own no-context code, not with the Kotrun one.
  EXPECT_EQ(library.DDEBinDelete(), maker::kKoblaNoContext);
}

TEST_F(ImageHelperLibTest, BothLibrariesGiveAllFiveEntries) {
  zeftest::InstallMakerLibrary(maker::kKotrunFile);
  zeftest::InstallMakerLibrary(maker::kKoblaFile);
  ImageHelperLibC library(owner_);
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_TRUE(library.IsReady());
  Page page;
  maker::KotrunProcessor* processor = nullptr;
  EXPECT_EQ(library.InitDDEBin(&page.geometry, &page.scan, &processor), maker::kKotrunOk);
  // Stops the test here, because the close call below needs the processor that init handed out.
  ASSERT_NE(processor, nullptr);
  EXPECT_EQ(library.CloseDDEBin(processor), maker::kKotrunOk);
  const maker::ParameterRecord parameters{1, 300, 0, 0, {}};
  EXPECT_EQ(library.DDEBinNew(&parameters, 0), maker::kKoblaOk);
  EXPECT_EQ(library.DDEBinDelete(), maker::kKoblaOk);
}

// Kobla is installed here, yet its delete entry also answers no context: without Kotrun, neither
// library is used.
TEST_F(ImageHelperLibTest, WithoutKotrunNothingIsLoaded) {
  zeftest::InstallMakerLibrary(maker::kKoblaFile);
  ImageHelperLibC library(owner_);
  ExpectNothingCallable(library);
}

// IsLoaded needs Kotrun alone, while IsReady needs Kobla as well. With both files the two are
// true, with only Kotrun the second is false, and with only Kobla both are false.
TEST_F(ImageHelperLibTest, KotrunAloneIsLoadedButNotReady) {
  zeftest::InstallMakerLibrary(maker::kKotrunFile);
  ImageHelperLibC library(owner_);
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_FALSE(library.IsReady());
  const maker::ParameterRecord parameters{1, 300, 0, 0, {}};
  EXPECT_EQ(library.DDEBinNew(&parameters, 0), maker::kKoblaNoContext);
}

TEST_F(ImageHelperLibTest, AfterReleaseNoEntryIsCalled) {
  zeftest::InstallMakerLibrary(maker::kKotrunFile);
  zeftest::InstallMakerLibrary(maker::kKoblaFile);
  ImageHelperLibC library(owner_);
  // Puts the object in the same state as one that never loaded anything, though both files are
  // still installed. Its destructor still runs afterwards, at the end of the test.
  library.Release();
  ExpectNothingCallable(library);
}

TEST_F(ImageHelperLibTest, TheWindowsFolderComesFromWindir) {
  zeftest::InstallMakerLibrary(maker::kKotrunFile);
  // Keeps the real value for the restore at the end, since the environment belongs to the whole
  // process and later tests read it too.
  char saved[KRV_WINDOWS_FOLDER_MAX + 1] = "";
  ASSERT_GT(GetEnvironmentVariableA("windir", saved, sizeof saved), 0u);
  EXPECT_TRUE(ImageHelperLibC(owner_).IsLoaded());
  ASSERT_TRUE(SetEnvironmentVariableA("windir", "C:\\OtherWindows"));
  EXPECT_EQ(MakerWindowsFolder(), "C:\\OtherWindows");
  // A new object is needed to see the changed variable. The file still lies in the first folder,
  // so failing to load shows that the path follows windir. This check and the one above do not
  // abort the test, so the restore below is reached even when they fail.
  EXPECT_FALSE(ImageHelperLibC(owner_).IsLoaded());
  SetEnvironmentVariableA("windir", saved);
}

TEST(DeviceFilterLock, AnswersTheCallersThreadAndNests) {
  DeviceFilterLockC& lock = DeviceFilterLock();
  EXPECT_EQ(&lock, &DeviceFilterLock());
  // Two locks in a row on one thread must both succeed, and each is paired with an unlock before
  // the other thread tries.
  EXPECT_EQ(lock.Lock(1), GetCurrentThreadId());
  EXPECT_EQ(lock.Lock(1), GetCurrentThreadId());
  EXPECT_EQ(lock.Unlock(1), GetCurrentThreadId());
  EXPECT_EQ(lock.Unlock(1), GetCurrentThreadId());
  // Released: another thread takes it.
  DWORD other = 0;
  std::thread([&] {
    other = lock.Lock(1);
    lock.Unlock(1);
  }).join();
  EXPECT_NE(other, GetCurrentThreadId());
}

TEST_F(ImageHelperLibTest, TheModelCheckLoadsTheLibrariesOnce) {
  zeftest::InstallMakerLibrary(maker::kKotrunFile);
  zefwin::ScopedVirtualClock clock(0);
  zeftest::ScriptedDriver driver;
  // Replies are queued before the call that reads them; this one answers the finish sent next.
  driver.ScriptRead(zeftest::ReplyHeader("FIN "));
  driver.SendFinish();
  EXPECT_EQ(driver.GetImageHelperLib(), nullptr);
  const ImageHelperLibC* first = nullptr;
  for (int round = 0; round < 2; ++round) {
    // One round reads three replies in this order: the session's acceptance, the INFO header and
    // the finish. They are queued anew for each round.
    driver.ScriptRead({KRV_ACK_ACCEPT});
    driver.ScriptRead(zeftest::ReplyHeader("INFO"));
    driver.ScriptRead(zeftest::ReplyHeader("FIN "));
    // The identification answers false, and the libraries are loaded all the same.
    EXPECT_FALSE(zeftest::Identify(driver, KRV_MODEL_2400));
    ASSERT_NE(driver.GetImageHelperLib(), nullptr);
    EXPECT_TRUE(driver.GetImageHelperLib()->IsLoaded());
    if (round == 0) first = driver.GetImageHelperLib();
    // Round 0 only records the pointer; round 1 does the real comparison, where a second load into
    // a new object would normally show as a different address.
    EXPECT_EQ(driver.GetImageHelperLib(), first);
  }
}

}  // namespace
