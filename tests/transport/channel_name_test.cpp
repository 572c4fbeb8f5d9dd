// The Citrix channel's name: seven capitals that both ends form alike from
// the module's base name, whatever its case, kept once formed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/sdkdrvr.h"
#include "transport/sdkchannel.h"

namespace {

bool IsCapitals(const std::string &name) {
  if (name.size() != 7) return false;
  for (const char c : name)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

TEST(ChannelNameTest, BothEndsFormTheSameSevenCapitalsFromTheBaseName) {
  const char *names[] = {"KRV400", "krv400", "KRV401", "A", ""};
  for (const char *name : names) EXPECT_TRUE(IsCapitals(SDKVirtualChannelNameOf(name))) << name;
  EXPECT_EQ(SDKVirtualChannelNameOf("KRV400"), SDKVirtualChannelNameOf("krv400"));
  EXPECT_NE(SDKVirtualChannelNameOf("KRV400"), SDKVirtualChannelNameOf("KRV401"));
}

TEST(ChannelNameTest, TheModulesNameIsWrittenOnlyWhereNoTextIsYet) {
  char out[8] = "";
  MakeVirtualChannelName(out);
  EXPECT_EQ(std::string(out), SDKVirtualChannelNameOf(GetModuleBaseName()));
  char kept[8] = "MINE";
  MakeVirtualChannelName(kept);
  EXPECT_STREQ(kept, "MINE");
}

}  // namespace
