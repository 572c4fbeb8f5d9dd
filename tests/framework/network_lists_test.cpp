// The network manager's lists: stored network scanner entries up to the
// first missing one, the local scanners of a fresh device list, the local
// scanners that the share list shares, the placeholders of empty lists and
// the enablers that follow them, and room for 25 items.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/sdknetlists.h"
#include "framework/sdknettags.h"
#include "open_device.h"
#include "transport/sdksharelist.h"
#include "win32/environment.h"
#include "win32/path.h"
#include "win32/profile.h"

namespace {

using zeftest::InquiryOf;
using Items = std::vector<std::pair<std::string, long>>;
using Devices = std::vector<std::pair<std::string, std::string>>;

// Holds the three lists and, for each, the setting that is enabled only while that list has a real
// item selected. Each of those is tied to its list by the List value it is given.
class NetworkListDevice : public zeftest::OpenTestDevice {
 public:
  NetworkNetworkConfigTagBaseC networkConfig{*this};
  NetworkLocalConfigTagBaseC localConfig{*this};
  NetworkSharedConfigTagBaseC sharedConfig{*this};
  SDKTagNetworkSelectedC networkSelected{*this, SDKTagNetworkSelectedC::List::Network};
  SDKTagNetworkSelectedC localSelected{*this, SDKTagNetworkSelectedC::List::Local};
  SDKTagNetworkSelectedC sharedSelected{*this, SDKTagNetworkSelectedC::List::Shared};
};

class NetworkListsTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    // The file pairs a text with its translation, separated by a tab. It is written before the
    // driver is set up, and the shared list is later expected to use the German text.
    root_.WriteFile("Windows/" + device_.GetModuleName() + ".loc", " (shared as \t (freigegeben als \n");
    device_.OnNewDriver();
    // Every SCSI device answers as a KR-2400.
    device_.ScriptInquiry(InquiryOf(150));
  }

  // The items of a fresh choice, with the entry numbers they carry.
  static Items List(SDKNetworkListTagC& tag) {
    // The choice is created first, because the entries compared below are those the setting holds
    // for it. Text and position must agree between the two.
    const std::unique_ptr<SDKChoiceBaseC> choice = tag.CreateChoice();
    Items items;
    for (long k = 0; k < choice->GetCount(); ++k) {
      const SDKAsciiChoiceItemC& entry = tag.GetEntries()[static_cast<size_t>(k)];
      EXPECT_STREQ(entry.Text(), choice->GetText(k));
      items.emplace_back(entry.Text(), entry.first);
    }
    // A list without scanners still has its placeholder, so there is a first item to read here. It
    // is also the choice's default.
    EXPECT_STREQ(choice->GetDefaultText(), items.front().first.c_str());
    return items;
  }

  // A null argument writes no key at all, while an empty text writes a key with an empty value.
  // The list tells the two apart: a missing key ends it, and an empty connection is only a free
  // slot. Entry 2 uses the keys ending in /002.
  static void StoreEntry(long n, const char* connection, const char* userName) {
    const std::string section = GetModuleBaseName();
    char key[64];
    if (connection) {
      std::snprintf(key, sizeof key, "Network.Connection/%03ld", n);
      RidevarWriteString(section.c_str(), key, connection);
    }
    if (userName) {
      std::snprintf(key, sizeof key, "Network.UserName/%03ld", n);
      RidevarWriteString(section.c_str(), key, userName);
    }
  }

  // The profile functions create a missing file but not a missing folder, so the folder has to
  // exist before anything is written.
  static void MakeFolderOf(const std::string& windowsFile) {
    std::filesystem::create_directories(std::filesystem::path(zefwin::MapPath(windowsFile.c_str())).parent_path());
  }

  // Shares scanner n under the name, whose settings name the model and
  // connection (no settings file when `model` is null).
  static void Share(long n, const std::string& share, const char* model, const char* connection) {
    // A share is spread over two places: its name stands in the numbered share list, and the
    // scanner it serves in a settings file of its own.
    MakeFolderOf(GetShareListPath());
    WriteShareEntry(n, share.c_str());
    // Leaves an entry in the share list that has no settings file behind it.
    if (!model) return;
    const std::string settings = GetShareSettingsPath(share);
    MakeFolderOf(settings);
    WritePrivateProfileStringA("Settings", "Model", model, settings.c_str());
    WritePrivateProfileStringA("Settings", "Connection", connection, settings.c_str());
  }

  static std::string Computer() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
    // The size goes in as the room in the buffer, including the terminating null.
    DWORD size = sizeof name;
    EXPECT_TRUE(GetComputerNameA(name, &size));
    return name;
  }

  // The temporary root belongs to the base class, so it exists before the device and outlives it.
  NetworkListDevice device_;
};

TEST_F(NetworkListsTest, TheNetworkListHoldsTheStoredEntriesUpToTheFirstMissingOne) {
  struct Stored {
    long n;
    const char* connection;
    const char* userName;
  };
  struct Case {
    const char* what;
    // With entries 1, 2 and 4 stored, the search stops at the missing 3 and never shows 4. Each
    // item keeps its stored number, not its place in the list: when slot 1 is free, the first item
    // carries 2.
    std::vector<Stored> stored;
    Items want;
    bool selectable;
  } cases[] = {
      {"no entry", {}, {{"", 0}}, false},
      {"entries 1, 2 and 4",
       {{1, "\\\\desk\\scan", "ann"}, {2, "10.0.0.7:1865\\SCAN", ""}, {4, "\\\\far\\away", "bob"}},
       {{"\\\\desk\\scan", 1}, {"10.0.0.7:1865\\SCAN", 2}},
       true},
      {"a free slot is skipped, the entries after it are not",
       {{1, "", ""}, {2, "\\\\desk\\scan", "ann"}},
       {{"\\\\desk\\scan", 2}},
       true},
      {"an entry without its user name ends the list",
       {{1, "\\\\desk\\scan", nullptr}, {2, "\\\\far\\away", "bob"}},
       {{"", 0}},
       false},
      {"an entry without its connection ends the list",
       {{1, "\\\\desk\\scan", "ann"}, {2, nullptr, "bob"}, {3, "\\\\far\\away", "eve"}},
       {{"\\\\desk\\scan", 1}},
       true},
  };
  for (const Case& c : cases) {
    // A new root for each case, or the entries stored by an earlier case would still be found. The
    // device stays the same, so the list must be read anew each time.
    zeftest::TempRoot root;
    for (const Stored& s : c.stored) StoreEntry(s.n, s.connection, s.userName);
    EXPECT_EQ(List(device_.networkConfig), c.want) << c.what;
    // The selection falls back to the list's first item.
    device_.networkConfig.SetDefault();
    EXPECT_EQ(device_.networkConfig.GetAscii(), c.want.front().first) << c.what;
    // The placeholder of an empty list can be the current value, but it must not enable the
    // selection.
    EXPECT_EQ(device_.networkSelected.IsEnabled(), c.selectable) << c.what;
  }
}

TEST_F(NetworkListsTest, TheLocalListHoldsTheScannersOfThisComputerFreshlyEnumerated) {
  struct Case {
    const char* what;
    Devices devices;
    Items want;
    bool selectable;
  } cases[] = {
      {"local scanners among network and Citrix devices",
       {{"SCSI 0:1:0", "KR-2400"}, {"Network - desk", ""}, {"Citrix", ""}, {"SCSI 0:3:0", "KR-2400"}},
       {{"TOVAK KR-2400 on SCSI 0:1:0", 0}, {"TOVAK KR-2400 on SCSI 0:3:0", 0}},
       true},
      {"only network and Citrix devices", {{"Network - desk", ""}, {"Citrix", ""}}, {{"None", 0}}, false},
  };
  for (const Case& c : cases) {
    // The device is not started again between the cases, so the new result shows that creating the
    // choice enumerates the devices again.
    device_.ScriptDevices(c.devices);
    EXPECT_EQ(List(device_.localConfig), c.want) << c.what;
    device_.localConfig.SetDefault();
    EXPECT_EQ(device_.localSelected.IsEnabled(), c.selectable) << c.what;
  }
}

TEST_F(NetworkListsTest, TheSharedListNamesEachLocalScannerThatAShareServes) {
  device_.ScriptDevices({{"SCSI 0:1:0", "KR-2400"}, {"SCSI 0:3:0", "KR-2400"}, {"Network - desk", ""}});
  // No share is stored yet: local scanners alone do not fill this list.
  EXPECT_EQ(List(device_.sharedConfig), (Items{{"None", 0}}));
  device_.sharedConfig.SetDefault();
  EXPECT_FALSE(device_.sharedSelected.IsEnabled());

  // Number 1 serves the second local scanner, which lets the order of the result show what it is
  // sorted by.
  Share(1, "FRONT", "TOVAK KR-2400", "SCSI 0:3:0");
  Share(2, "", nullptr, nullptr);
  // A scanner this computer does not have, and one its list does not show.
  Share(3, "GONE", "TOVAK KR-2400", "SCSI 0:5:0");
  // The device is in the enumeration, but as a network device it is missing from the local list,
  // so its share is left out.
  Share(4, "REMOTE", "TOVAK KR-2400", "Network - desk");
  Share(5, "BACK", "TOVAK KR-2400", "SCSI 0:1:0");
  Share(6, "AGAIN", "TOVAK KR-2400", "SCSI 0:3:0");
  // A share name that leaves the setup folder names no scanner, even when
  // a settings file is found there.
  Share(7, "..\\OUT", "TOVAK KR-2400", "SCSI 0:1:0");
  // Number 8 is not stored, so the search ends before this entry although its scanner is a local
  // one.
  Share(9, "LATE", "TOVAK KR-2400", "SCSI 0:1:0");
  // The join is the translated text.
  const std::string at = " (freigegeben als \\\\" + Computer() + "\\";
  // The order follows the local scanners first and the share numbers second: BACK, number 5, comes
  // before FRONT, number 1, because 0:1:0 is listed before 0:3:0. A scanner with two shares
  // appears twice.
  EXPECT_EQ(List(device_.sharedConfig), (Items{{"TOVAK KR-2400 on SCSI 0:1:0" + at + "BACK)", 0},
                                               {"TOVAK KR-2400 on SCSI 0:3:0" + at + "FRONT)", 0},
                                               {"TOVAK KR-2400 on SCSI 0:3:0" + at + "AGAIN)", 0}}));
  device_.sharedConfig.SetAscii(("TOVAK KR-2400 on SCSI 0:3:0" + at + "FRONT)").c_str());
  EXPECT_TRUE(device_.sharedSelected.IsEnabled());
}

TEST_F(NetworkListsTest, AListShowsAtMost25Items) {
  // The empty user name is still stored. Without it the first entry would already end the list.
  for (long n = 1; n <= 30; ++n) StoreEntry(n, ("\\\\pc" + std::to_string(n) + "\\scan").c_str(), "");
  const Items items = List(device_.networkConfig);
  ASSERT_EQ(items.size(), SDK_NETWORK_LIST_SIZE);
  // The first 25 of the 30 entries are kept, and the rest are dropped without an error.
  EXPECT_EQ(items.back(), (std::pair<std::string, long>{"\\\\pc25\\scan", 25}));
}

TEST_F(NetworkListsTest, TheListsAreNumberedForTheHostAndNeverSaved) {
  struct Case {
    SDKNetworkListTagC& tag;
    uint16_t number;
  } cases[] = {{device_.networkConfig, 5826}, {device_.localConfig, 5827}, {device_.sharedConfig, 5828}};
  for (const Case& c : cases) {
    // The lookup must return the very object the device holds, which also shows that no other
    // setting has taken its number.
    EXPECT_EQ(device_.FindTag(c.number), &c.tag) << c.number;
    EXPECT_FALSE(c.tag.IsPersistent()) << c.number;
  }
}

}  // namespace
