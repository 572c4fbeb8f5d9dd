// The settings of the scanner's own network addresses: the choice lists the
// stored addresses as they are when it is built, one empty item without
// any, and the selection switch is enabled only while an address is chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/krv400netlist.h"
#include "device/started_driver.h"
#include "support/temp_root.h"

namespace {

class AddressDriver : public zeftest::StartedDriver {
 public:
  AddressDriver() { Start(); }
};

std::vector<std::string> ChoiceTexts(SDKTagBaseC& tag) {
  const std::unique_ptr<SDKChoiceBaseC> choice = tag.FreshChoice();
  std::vector<std::string> texts;
  for (long k = 0; k < choice->GetCount(); ++k) texts.emplace_back(choice->GetText(k));
  return texts;
}

void StoreAddresses(const std::vector<std::string>& addresses) {
  NetAddressListC list(GetModuleBaseName());
  list.Load();
  list.Clear();
  for (const std::string& a : addresses) list.Add(a);
  list.Save();
}

class NetworkAddressTagsTest : public zeftest::RootTest {
 protected:
  AddressDriver driver_;
};

TEST_F(NetworkAddressTagsTest, WithoutStoredAddressesThereIsOneEmptyItemAndNothingToSelect) {
  EXPECT_EQ(ChoiceTexts(driver_.NetworkNetworkConfigTovak), std::vector<std::string>{""});
  EXPECT_FALSE(driver_.NetworkNetworkSelectedTovak.IsEnabled());
}

TEST_F(NetworkAddressTagsTest, TheChoiceFollowsTheStoredListAtEachBuild) {
  StoreAddresses({"192.168.1.20", "10.0.0.7"});
  EXPECT_EQ(ChoiceTexts(driver_.NetworkNetworkConfigTovak), (std::vector<std::string>{"192.168.1.20", "10.0.0.7"}));
  StoreAddresses({"10.0.0.7"});
  EXPECT_EQ(ChoiceTexts(driver_.NetworkNetworkConfigTovak), std::vector<std::string>{"10.0.0.7"})
      << "read again, not kept from the last build";
}

TEST_F(NetworkAddressTagsTest, SelectingIsEnabledWhileAnAddressIsChosen) {
  StoreAddresses({"192.168.1.20"});
  driver_.NetworkNetworkConfigTovak.SetAscii("192.168.1.20");
  EXPECT_STREQ(driver_.NetworkNetworkConfigTovak.GetAscii(), "192.168.1.20");
  EXPECT_TRUE(driver_.NetworkNetworkSelectedTovak.IsEnabled());
}

}  // namespace
