// The network scanner address list: which addresses it takes, its order,
// its limit, and what it writes to and accepts from the settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/krv400netlist.h"
#include "framework/sdkridevar.h"
#include "support/temp_root.h"
#include "win32/profile.h"

namespace {

// Section shared by the lists and the raw file access below, so what WriteKey stores is what Load
// reads, and what Save stores is what FileLines shows.
constexpr const char* kSection = "KRV400";

// The section's lines as the user's settings file holds them.
std::vector<std::string> FileLines() {
  // Zeroed, so a missing or empty section leaves an empty first string and FileLines returns no
  // lines.
  char buffer[4096] = {};
  GetPrivateProfileSectionA(kSection, buffer, sizeof buffer, GetUserRidevarPath().c_str());
  std::vector<std::string> lines;
  for (const char* line = buffer; *line; line += lines.back().size() + 1) lines.emplace_back(line);
  return lines;
}

// Writes past NetAddressListC, so a test can put values into the section that Add would refuse.
void WriteKey(const std::string& key, const std::string& value) {
  RidevarWriteString(kSection, key.c_str(), value.c_str());
}

// Loads into a new list, so the result can come only from the settings file and not from what an
// earlier list still holds.
std::vector<std::string> Loaded() {
  NetAddressListC list(kSection);
  list.Load();
  return list.GetEntries();
}

class NetAddressListTest : public zeftest::RootTest {};

TEST(NetworkAddressCheck, OnlyDottedQuadsOfBytesAreAddresses) {
  // Both ends of a byte's range, 0 and 255, must pass in all four places.
  for (const char* good : {"192.168.0.20", "10.0.0.5", "0.0.0.0", "255.255.255.255", "127.0.0.2"})
    EXPECT_TRUE(KRV400IsIPv4Address(good)) << good;
  // Each string breaks one rule or more: surrounding spaces, an empty part, a part above 255, too
  // few or too many parts, a leading zero, a port, a sign, a part of four digits.
  for (const char* bad : {"", "192.168.0.20 ", " 10.0.0.5", "scanner1", "1..2", "999.1", "256.1.1.1", "1.2.3",
                          "1.2.3.4.5", "1.2.3.", ".1.2.3", "01.2.3.4", "1.2.3.4:1865", "1.2.3.-4", "1234.1.1.1"})
    EXPECT_FALSE(KRV400IsIPv4Address(bad)) << '"' << bad << '"';
}

TEST(NetworkAddressCheck, TheDeviceNameHoldsTheAddressInBrackets) {
  EXPECT_EQ(KRV400NetworkDeviceName("192.168.0.20"), "TOVAK Network - (192.168.0.20)");
}

TEST_F(NetAddressListTest, AnAddressIsListedOnceAndReAddingMovesItToTheEnd) {
  NetAddressListC list(kSection);
  EXPECT_EQ(list.Add("192.168.0.20"), 0);
  EXPECT_EQ(list.Add("10.0.0.5"), 0);
  // The list holds the first address ahead of the second here. The repeated Add answers 0 like a
  // new one, and the count stays at two.
  EXPECT_EQ(list.Add("192.168.0.20"), 0);
  EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"10.0.0.5", "192.168.0.20"}));
}

TEST_F(NetAddressListTest, ARefusedAddressChangesNothing) {
  NetAddressListC list(kSection);
  list.Add("10.0.0.5");
  for (const char* bad : {"", "scanner1", "10.0.0.5 "}) EXPECT_EQ(list.Add(bad), -1) << bad;
  EXPECT_EQ(list.GetEntries(), std::vector<std::string>{"10.0.0.5"});
}

TEST_F(NetAddressListTest, AFullListTakesNoMoreButDoesNotRefuse) {
  NetAddressListC list(kSection);
  for (size_t i = 0; i < KRV_NETWORK_ENTRIES_MAX; ++i) ASSERT_EQ(list.Add("10.0.0." + std::to_string(i)), 0);
  // The answer is 0 although the address is not taken; a caller that must know has to look at the
  // list itself.
  EXPECT_EQ(list.Add("10.0.1.1"), 0);
  EXPECT_EQ(list.GetCount(), KRV_NETWORK_ENTRIES_MAX);
  EXPECT_EQ(list.GetEntry(KRV_NETWORK_ENTRIES_MAX - 1), "10.0.0.31");
}

TEST_F(NetAddressListTest, DeletingRemovesOnlyThatAddress) {
  NetAddressListC list(kSection);
  for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) list.Add(address);
  // An address that is not listed is passed over without effect on the others.
  list.Delete("10.0.0.9");
  list.Delete("10.0.0.2");
  EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"10.0.0.1", "10.0.0.3"}));
}

TEST_F(NetAddressListTest, TheFileHoldsExactlyTheCountAndTheListedAddresses) {
  NetAddressListC list(kSection);
  list.Add("192.168.0.20");
  list.Add("10.0.0.5");
  list.Save();
  EXPECT_EQ(FileLines(),
            (std::vector<std::string>{"NetworkConfig0=192.168.0.20", "NetworkConfig1=10.0.0.5", "NetworkEntries=2"}));
  // The remaining address moves up from NetworkConfig1 to NetworkConfig0, so Save has to remove
  // the old last key as well as overwrite the first.
  list.Delete("192.168.0.20");
  list.Save();
  // The removed address does not linger under a key past the count.
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"NetworkConfig0=10.0.0.5", "NetworkEntries=1"}));
  EXPECT_EQ(Loaded(), std::vector<std::string>{"10.0.0.5"});
}

TEST_F(NetAddressListTest, WhatTheFileHoldsIsCheckedBeforeItIsListed) {
  struct Case {
    const char* what;
    // Written as they stand, without the checks of Add.
    std::vector<std::pair<std::string, std::string>> keys;
    // What Load must keep. With a count of 3 and no NetworkConfig1, the gap is skipped and reading
    // goes on to NetworkConfig2, so two addresses are listed in file order.
    std::vector<std::string> listed;
  } cases[] = {
      {"no count", {{"NetworkConfig0", "10.0.0.1"}}, {}},
      {"a negative count", {{"NetworkEntries", "-3"}, {"NetworkConfig0", "10.0.0.1"}}, {}},
      {"a count that is no number", {{"NetworkEntries", "many"}, {"NetworkConfig0", "10.0.0.1"}}, {}},
      {"a missing entry", {{"NetworkEntries", "3"}, {"NetworkConfig0", "10.0.0.1"}, {"NetworkConfig2", "10.0.0.3"}},
       {"10.0.0.1", "10.0.0.3"}},
      {"entries that are no addresses",
       {{"NetworkEntries", "3"}, {"NetworkConfig0", "scanner1"}, {"NetworkConfig1", "10.0.0.2"},
        {"NetworkConfig2", "10.0.0.2; rm -rf"}},
       {"10.0.0.2"}},
      {"an address listed twice", {{"NetworkEntries", "2"}, {"NetworkConfig0", "10.0.0.1"}, {"NetworkConfig1", "10.0.0.1"}},
       {"10.0.0.1"}},
      {"an entry too long for the list", {{"NetworkEntries", "1"}, {"NetworkConfig0", std::string(300, '1')}}, {}},
  };
  for (const Case& c : cases) {
    // A new root for each case keeps keys from carrying over: a NetworkConfig1 left by another
    // case would fill the gap that "a missing entry" depends on.
    zeftest::TempRoot root;
    for (const auto& [key, value] : c.keys) WriteKey(key, value);
    EXPECT_EQ(Loaded(), c.listed) << c.what;
  }
}

TEST_F(NetAddressListTest, AnAbsurdCountReadsNoMoreThanTheListHolds) {
  WriteKey("NetworkEntries", "2147483647");
  for (size_t n = 0; n < KRV_NETWORK_ENTRIES_MAX + 3; ++n) WriteKey("NetworkConfig" + std::to_string(n), "10.0.0." + std::to_string(n));
  const std::vector<std::string> listed = Loaded();
  // Stops the test on a wrong size, since back() on an empty vector is undefined.
  ASSERT_EQ(listed.size(), KRV_NETWORK_ENTRIES_MAX);
  EXPECT_EQ(listed.back(), "10.0.0.31");
}

}  // namespace
