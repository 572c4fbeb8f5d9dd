// The network page's functions that the dialog layer finds by name: Remove
// asks and empties the selected entry only on Yes; Verify test-connects to
// the selected entry and says in a box whether it works; the page keeps
// the network entries as it found them and writes them back when it is
// cancelled, and forgets them when it ends with OK.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/sdknetlists.h"
#include "framework/test_driver.h"
#include "include/sdknetdev.h"
#include "include/sdksocket.h"
#include "support/temp_root.h"
#include "transport/sdknetmgr.h"
#include "transport/sdknetscanner.h"
#include "winui/msgbox.h"

namespace {

constexpr const char* kCaption = "Network Scanner";

class NetworkPageDevice : public zeftest::TestDriver {
 public:
  NetworkNetworkConfigTagBaseC networkConfig{*this};
};

struct Entry {
  std::string title;
  std::string user;
  bool operator==(const Entry&) const = default;
};

class NetworkPageTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    WSADATA data{};
    WSAStartup(0x0202, &data);
    device_.OnNewDriver();
    zefwin::TakeMessageBoxCalls();
  }
  void TearDown() override {
    zefwin::ScriptMessageBoxAnswers({});
    WSACleanup();
  }

  static std::string Section() { return GetModuleBaseName(); }
  static std::string Title(const std::string& connection) { return Section() + " on " + connection; }
  // Stores the entry and selects it in the page's list.
  void Select(long n, const std::string& title) {
    WriteNetworkEntry(n, Section().c_str(), title.c_str(), "desk");
    device_.networkConfig.CreateChoice();
    device_.networkConfig.SetAscii(title.c_str());
  }
  static std::optional<Entry> Stored(long n) {
    Entry entry;
    if (SDKNetworkDevC::ReadNetworkEntry(n, Section().c_str(), entry.title, entry.user) != 0) return std::nullopt;
    return entry;
  }
  // The texts of the boxes shown since the last look; each had Verify's
  // caption and style, and no owner.
  static std::vector<std::string> VerifyBoxes() {
    std::vector<std::string> texts;
    for (const zefwin::MessageBoxCall& box : zefwin::TakeMessageBoxCalls()) {
      EXPECT_EQ(box.owner, nullptr);
      EXPECT_EQ(box.caption, kCaption);
      EXPECT_EQ(box.type, MB_ICONINFORMATION);
      texts.push_back(box.text);
    }
    return texts;
  }

  NetworkPageDevice device_;
  const HWND page_ = reinterpret_cast<HWND>(uintptr_t{0x4321});
};

TEST_F(NetworkPageTest, RemoveAsksAboutTheSelectedEntryAndEmptiesItOnlyOnYes) {
  struct Case {
    int answer;
    bool removed;
  } cases[] = {{IDYES, true}, {IDNO, false}};
  const std::string title = Title("Network - 10.0.0.5:5000\\SCAN");
  for (const Case& c : cases) {
    Select(1, title);
    zefwin::ScriptMessageBoxAnswers({c.answer});
    EXPECT_EQ(SDKDeleteNetDevice(&device_, page_), 0);
    const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, page_);
    EXPECT_EQ(boxes[0].caption, kCaption);
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes[0].text,
              "Are you sure that you want to remove\r\n\r\n" + title + "\r\n\r\nfrom the network scanner list?");
    EXPECT_EQ(Stored(1), (c.removed ? Entry{"", ""} : Entry{title, "desk"})) << c.answer;
  }
}

TEST_F(NetworkPageTest, VerifySaysWhetherTheSelectedEntrysServerCanBeReached) {
  CSDKWindowsSocket listening;
  listening.Listen(0);
  sockaddr_in name{};
  int length = sizeof name;
  ASSERT_EQ(getsockname(listening.GetHandle(), reinterpret_cast<sockaddr*>(&name), &length), 0);
  // The socket's port field holds the number as the peers configure it.
  const std::string port = std::to_string(name.sin_port);
  CSDKWindowsSocket closed;
  closed.Listen(0);
  ASSERT_EQ(getsockname(closed.GetHandle(), reinterpret_cast<sockaddr*>(&name), &length), 0);
  const std::string closedPort = std::to_string(name.sin_port);
  closed.Close();

  struct Case {
    std::string connection;
    std::vector<std::string> boxes;
  } cases[] = {
      {"Network - 127.0.0.1:" + port + "\\SCAN", {SDK_VERIFY_WORKING}},
      {"Network - 127.0.0.1:" + closedPort + "\\SCAN", {SDK_VERIFY_NO_CONNECTION}},
      {"Network - :" + port + "\\SCAN", {SDK_VERIFY_BAD_TEXT, SDK_VERIFY_NO_CONNECTION}},
      {"Network - 127.0.0.1:" + port, {SDK_VERIFY_BAD_TEXT, SDK_VERIFY_NO_CONNECTION}},
      {"Network - ", {SDK_VERIFY_NO_CONNECTION}},
  };
  for (const Case& c : cases) {
    Select(1, Title(c.connection));
    EXPECT_EQ(SDKVerifyNetDevice(&device_, page_), 0);
    EXPECT_EQ(VerifyBoxes(), c.boxes) << c.connection;
  }
}

TEST_F(NetworkPageTest, ACancelledPageWritesTheEntriesBackAndOneEndedWithOkKeepsTheChanges) {
  const std::string kept = Title("Network - 10.0.0.5:5000\\SCAN");
  const std::string edited = Title("Network - 10.0.0.6:5000\\DESK");
  const std::string added = Title("Network - 10.0.0.7:5000\\BACK");
  struct Case {
    long (*end)(SDKDriverBaseC*, HWND);
    std::optional<Entry> first;
    std::optional<Entry> second;
  } cases[] = {
      {&PPG_SCANNETWORK_exitcancel, Entry{kept, "desk"}, std::nullopt},
      {&PPG_SCANNETWORK_exit, Entry{edited, "front"}, Entry{added, "back"}},
  };
  for (const Case& c : cases) {
    const zeftest::TempRoot root;
    WriteNetworkEntry(1, Section().c_str(), kept.c_str(), "desk");
    EXPECT_EQ(PPG_SCANNETWORK_start(&device_, page_), 0);
    WriteNetworkEntry(1, Section().c_str(), edited.c_str(), "front");
    WriteNetworkEntry(2, Section().c_str(), added.c_str(), "back");
    EXPECT_EQ(c.end(&device_, page_), 0);
    // Nothing is kept past the page's end: a later cancel changes nothing.
    EXPECT_EQ(PPG_SCANNETWORK_exitcancel(&device_, page_), 0);
    EXPECT_EQ(Stored(1), c.first);
    EXPECT_EQ(Stored(2), c.second);
  }
}

TEST_F(NetworkPageTest, AWholeLargeSectionIsWrittenBack) {
  // More entries than the page's first buffer holds.
  std::vector<std::string> titles;
  for (long n = 1; n <= 40; ++n) {
    titles.push_back(Title("Network - 10.0.0." + std::to_string(n) + ":5000\\SCAN"));
    WriteNetworkEntry(n, Section().c_str(), titles.back().c_str(), "desk");
  }
  EXPECT_EQ(PPG_SCANNETWORK_start(&device_, page_), 0);
  for (long n = 1; n <= 40; ++n) WriteNetworkEntry(n, Section().c_str(), "", "");
  EXPECT_EQ(PPG_SCANNETWORK_exitcancel(&device_, page_), 0);
  for (long n = 1; n <= 40; ++n) EXPECT_EQ(Stored(n), (Entry{titles[n - 1], "desk"})) << n;
}

}  // namespace
