// The settings commands of zefhost end to end on the driver module: the
// listing with the choices, a set read back, and the errors a user sees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "zefhost_run.h"
#include "support/temp_root.h"

namespace {

using ::testing::HasSubstr;
using zeftest::ProgramRun;
using zeftest::RunZefhost;

class SettingsTest : public zeftest::RootTest {};

TEST_F(SettingsTest, TagsListsTheDriversSettingsWithTheirChoices) {
  // The table is compared as a whole, so column widths, the order of the settings and their
  // defaults are all fixed by this test. The order is the driver's and not numeric: 5748 follows
  // 5791. A setting added to the visible ones has to be added here at its place.
  const ProgramRun run = RunZefhost("tags");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Only the configuration settings are visible before the start. The
  // driver's transports find no scanner: the device list says so.
  EXPECT_EQ(run.output,
            "NUMBER  NAME                      TYPE  VALUE                   CHOICE\n"
            "5790    NetworkSocketHandle       long  0                       any\n"
            "5791    NetworkSocketTimeout      long  0                       any\n"
            "5748    NetworkConnectionInfo     text  \"\"                      any\n"
            "5824    NetworkYieldProc          long  0                       any\n"
            "5825    NetworkYieldProcParam     long  0                       any\n"
            "5835    NetworkAddServerType      long  0                       list: 0, 1\n"
            "5836    NetworkAddServerName      text  \"\"                      any\n"
            "5837    NetworkAddServerIP        text  \"\"                      list: \"\"\n"
            "5838    NetworkAddServerPort      long  0                       list: 0\n"
            "5829    NetworkAddShareName       text  \"\"                      any\n"
            "5830    NetworkAddUserName        text  \"\"                      any\n"
            "5831    NetworkAddTimeout         long  3600                    range: 0 to 100000 step 1\n"
            "5834    NetworkDisableNetworking  long  0                       list: 0, 1\n"
            "5923    SupportsCitrix            long  1                       list: 1\n"
            "1536    Configurations            text  \"Select Device\"         list: \"Select Device\"\n"
            "1290    ScannerID                 text  \"\"                      any\n"
            "1538    DefaultPageSize           text  \"Letter - 8.5 x 11 in\"  list: \"Letter - 8.5 x 11 in\", \"Scanner's Maximum\"\n"
            "1537    Config_1                  text  \"No Devices Found\"      list: \"No Devices Found\"\n");
  // Only one entry is checked, the one listed above as "list: 0, 1". Numbers stay unquoted in the
  // value and in the items.
  const ProgramRun json = RunZefhost("tags --json");
  EXPECT_EQ(json.exitCode, 0) << json.output;
  EXPECT_THAT(json.output, HasSubstr("{\"number\": 5835, \"name\": \"NetworkAddServerType\", \"type\": \"long\", "
                                     "\"value\": 0, \"choice\": {\"kind\": \"list\", \"items\": [0, 1]}}"));
}

TEST_F(SettingsTest, SetThenGetRoundTripsAValue) {
  // Covers a setting given by name, one whose value has a space, and one given by number. The
  // single quotes keep "scans here" in one argument. This run names its module on the command
  // line, which the other runs here do not.
  const ProgramRun set = RunZefhost("set NetworkAddTimeout=600 'NetworkAddShareName=scans here' 5835=1 --module " +
                                    std::string(ZEF_MODULE));
  EXPECT_EQ(set.exitCode, 0) << set.output;
  // Each assignment is reported in the order given, with name and number whichever of the two was
  // used, and with quotes around text only.
  EXPECT_EQ(set.output,
            "NetworkAddTimeout (5831) = 600\n"
            "NetworkAddShareName (5829) = \"scans here\"\n"
            "NetworkAddServerType (5835) = 1\n");
  // Every run opens a driver of its own: it starts from the defaults.
  const ProgramRun get = RunZefhost("get networkaddtimeout 5829");
  EXPECT_EQ(get.exitCode, 0) << get.output;
  // The name was asked for in lower case and comes back in the driver's spelling, so names match
  // whatever their case. 3600 and the empty text are the defaults, not the 600 and "scans here"
  // set by the run before.
  EXPECT_EQ(get.output, "NetworkAddTimeout (5831) = 3600\nNetworkAddShareName (5829) = \"\"\n");
  // A value outside the choice reads as the nearest it allows.
  EXPECT_EQ(RunZefhost("set NetworkAddTimeout=250000").output, "NetworkAddTimeout (5831) = 100000\n");
}

TEST_F(SettingsTest, ChoicesShowsWhatASettingAccepts) {
  // A list prints its item count and default first, then each item on a line of its own; a range
  // fits on one line.
  EXPECT_EQ(RunZefhost("choices NetworkAddServerType").output,
            "NetworkAddServerType (5835): list of 2 items, default 0\n  0\n  1\n");
  // The same limits explain the set above: 250000 lies beyond 100000 and is cut to it.
  EXPECT_EQ(RunZefhost("choices 5831").output, "NetworkAddTimeout (5831): range 0 to 100000 step 1, default 3600\n");
}

TEST_F(SettingsTest, ASettingTheDriverLacksOrAValueOfTheWrongKindFailsClearly) {
  // The first two cases differ on purpose: Units is a name the program knows but this driver does
  // not offer, while NoSuchThing is no setting's name at all. The other three fail on the form of
  // the arguments: a value that is no number, a missing "=", and no setting given.
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"get Units", "zefhost: the driver has no setting Units: "},
      {"get NoSuchThing", "zefhost: no setting is named NoSuchThing"},
      {"set NetworkAddTimeout=soon", "zefhost: not a whole number of 32 bits: soon"},
      {"set NetworkAddTimeout", "zefhost: set needs NAME=VALUE"},
      {"choices", "zefhost: choices needs the name or number of one setting"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunZefhost(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.args;
    // Matches a part only, because a message can go on after it: the text for Units stops at the
    // colon, and what follows is left open.
    EXPECT_THAT(run.output, HasSubstr(c.says)) << c.args;
  }
}

}  // namespace
