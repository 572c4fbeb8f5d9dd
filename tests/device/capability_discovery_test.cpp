// The model check and the capabilities read at the driver start, over the
// scripted transport, and the capability table they write into.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/scripted_driver.h"
#include "framework/sdkridevar.h"
#include "support/temp_root.h"

namespace {

using zeftest::AsBytes;
using zeftest::RaisedCode;
using zeftest::ScriptReply;
using zeftest::ReplyHeader;

constexpr long kTextKey15000 = static_cast<int32_t>(SDK_DEF_TEXT | 15000u);

// Scripts the scanner's replies, lets the driver start, and then reads the table it wrote to. The
// table is shared by all drivers of the process, and several tests expect a record's original
// values, so each test has to start from an unchanged table.
class DiscoveryTest : public zeftest::ExchangeTest {
 protected:
  // Looks the record up anew on each call, so it sees what a driver start has just written. A
  // missing key shows as -99, or as "(none)" for a text.
  long Key(long model, long key) const { return SDKDefValuesC(KRV400ConfigRecords, model).GetLong(key, -99); }
  std::string TextKey(long model, long key) const {
    return SDKDefValuesC(KRV400ConfigRecords, model).GetString(key, "(none)");
  }
};

TEST_F(DiscoveryTest, TheModelNamedByInfoIsTheConfiguredOne) {
  // The single byte accepts the opening of the session, "\x1CX"; the replies to INFO and FIN
  // follow in the order they are asked for.
  driver_.ScriptRead({KRV_ACK_ACCEPT});
  // Each field gives its length in hexadecimal: h010 is 16, so the name is "KR-4400" with nine
  // blanks, and h004 is 4 for "1.02". The driver keeps the blanks in the model name.
  ScriptReply(driver_, "INFO", "#PRDh010KR-4400         #VERh0041.02");
  driver_.ScriptRead(ReplyHeader("FIN "));
  EXPECT_TRUE(zeftest::Identify(driver_, KRV_MODEL_4400));
  EXPECT_EQ(driver_.GetScannerModelName(), "KR-4400         ");
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{"\x1CX", "INFOx0000000", "FIN x0000000"}));
}

TEST_F(DiscoveryTest, AnotherModelAnsweringFailsTheCheckAndStillFinishes) {
  struct Case {
    long configured;
    std::string info;
  };
  // Besides a different model, the check must refuse the right name cut short (7 of the 16
  // characters announced), a reply without a name, and a configured model that is none of the
  // three known ones.
  for (const Case& c : {Case{KRV_MODEL_2400, "#PRDh010KR-3400         "}, Case{KRV_MODEL_2400, "#PRDh010KR-2400"},
                        Case{KRV_MODEL_3400, "#VERh0041.02"}, Case{153, "#PRDh010KR-4400         "}}) {
    driver_.ClearCalls();
    driver_.ScriptRead({KRV_ACK_ACCEPT});
    ScriptReply(driver_, "INFO", c.info);
    driver_.ScriptRead(ReplyHeader("FIN "));
    EXPECT_FALSE(zeftest::Identify(driver_, c.configured)) << c.info;
    EXPECT_EQ(driver_.GetScannerModelName(), "") << c.info;
    const std::vector<std::string> calls = driver_.CallTexts();
    // A refused model is an ordinary result, not an error: the reply to FIN is still read and the
    // device unlocked last.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"Read 64", "UnlockDevice"}))
        << c.info;
    EXPECT_EQ(WrittenTexts().back(), "FIN x0000000") << c.info;
  }
}

TEST_F(DiscoveryTest, AFailedInfoPassesItsCodeWithoutFinishing) {
  driver_.ScriptRead({KRV_ACK_ACCEPT});
  // Here INFO itself reports a fatal lamp error. That is raised as a code, and unlike a refused
  // model it leaves the session without a FIN.
  driver_.ScriptRead(ReplyHeader("INFO", 'x', "0000000", "#errFB  LTF "));
  EXPECT_EQ(RaisedCode([&] { zeftest::Identify(driver_, KRV_MODEL_2400); }), KRV_ERR_LAMP_FATAL);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{"\x1CX", "INFOx0000000"}));
}

TEST_F(DiscoveryTest, TheTableTakesWhatInfoAndCapaSay) {
  driver_.ScriptRead({KRV_ACK_ACCEPT});
  ScriptReply(driver_, "INFO", "#PRDh010KR-3400         #ADFTYPEFEED#FB AREAi0000850i0001170");
  ScriptReply(driver_, "CAPA", "#ADFDPLX#COLLISTM001M008#FMTLISTRAW JPG #GMMLISTC024");
  driver_.ScriptRead(ReplyHeader("FIN "));
  zeftest::SetUpCapabilities(driver_, KRV_MODEL_3400);
  EXPECT_EQ(WrittenTexts(), (std::vector<std::string>{"\x1CX", "INFOx0000000", "CAPAx0000000", "FIN x0000000"}));
  EXPECT_EQ(Key(KRV_MODEL_3400, 1000), 1);
  EXPECT_EQ(Key(KRV_MODEL_3400, 1100), 1);
  EXPECT_EQ(Key(KRV_MODEL_3400, 1105), 0x80);
  EXPECT_EQ(Key(KRV_MODEL_3400, 1200), 0);
  EXPECT_EQ(Key(KRV_MODEL_3400, 1205), 0);
  EXPECT_EQ(Key(KRV_MODEL_3400, 1104), 0x41);
  EXPECT_EQ(Key(KRV_MODEL_3400, 1204), 0x41);
  EXPECT_EQ(Key(KRV_MODEL_3400, 11100), 0x4BD);
  // The platen length comes in hundredths of an inch: i0001170 becomes the text "11.70", in place
  // of the record's "11.7in".
  EXPECT_EQ(TextKey(KRV_MODEL_3400, 15000), "11.70");
  // Only the configured model's record changes.
  EXPECT_EQ(Key(KRV_MODEL_4400, 1200), 1);
  EXPECT_EQ(TextKey(KRV_MODEL_4400, 15000), "11.7in");
}

TEST_F(DiscoveryTest, TwoModelsStartedInOneProcessKeepTheirOwnPlatenLengths) {
  const struct {
    long model;
    const char* area;
    const char* length;
  } cases[] = {{KRV_MODEL_2400, "#FB AREAi0000850i0001170", "11.70"},
               {KRV_MODEL_4400, "#FB AREAi0000850i0001400", "14.00"}};
  // Keeps both drivers alive until the table has been read. The vector may move its pointers as it
  // grows, but the drivers stay where they are, so the reference below remains valid.
  std::vector<std::unique_ptr<zeftest::ScriptedDriver>> drivers;
  for (const auto& c : cases) {
    auto& driver = *drivers.emplace_back(std::make_unique<zeftest::ScriptedDriver>());
    driver.ScriptRead({KRV_ACK_ACCEPT});
    ScriptReply(driver, "INFO", c.area);
    ScriptReply(driver, "CAPA", "");
    driver.ScriptRead(ReplyHeader("FIN "));
    zeftest::SetUpCapabilities(driver, c.model);
  }
  // Checked only after both starts. If the two records shared one text, the first model would now
  // show "14.00" as well.
  for (const auto& c : cases) EXPECT_EQ(TextKey(c.model, 15000), c.length) << c.model;
}

TEST_F(DiscoveryTest, SourcesFollowTheFeederAndDuplex) {
  struct Case {
    std::string info;
    std::string capa;
    long sources;
  };
  // Without a feeder the sources stay 1, even where CAPA reports duplex. With one they are 0x43D,
  // and duplex adds 0x80 to make 0x4BD.
  for (const Case& c : {Case{"#FB AREAi0000850i0001400", "#ADFDPLX", 1}, Case{"#ADFTYPEFEED", "", 0x43D},
                        Case{"#ADFTYPEFEED", "#ADFDPLX#COLLISTC024", 0x4BD}}) {
    zeftest::ScriptedDriver driver;
    driver.ScriptRead({KRV_ACK_ACCEPT});
    ScriptReply(driver, "INFO", c.info);
    ScriptReply(driver, "CAPA", c.capa);
    driver.ScriptRead(ReplyHeader("FIN "));
    // All cases write to the same record, so each start has to set the sources outright and not
    // add to those of the case before.
    zeftest::SetUpCapabilities(driver, KRV_MODEL_2400);
    EXPECT_EQ(Key(KRV_MODEL_2400, 11100), c.sources) << c.info << c.capa;
    // The table has no JPEG when the scanner names none: the record's own value stays.
    EXPECT_EQ(Key(KRV_MODEL_2400, 1204), 1);
  }
}

TEST_F(DiscoveryTest, ASimulatedDeviceIsAskedNothing) {
  // Flag 1 makes the driver simulated. No reply is scripted, since nothing may be sent, and the
  // table keeps the values of the record.
  driver_.SetStateFlag(1);
  zeftest::SetUpCapabilities(driver_, KRV_MODEL_2400);
  EXPECT_TRUE(driver_.CallTexts().empty());
  EXPECT_EQ(Key(KRV_MODEL_2400, 1000), 1);
  EXPECT_EQ(Key(KRV_MODEL_2400, 1100), 1);
  EXPECT_EQ(Key(KRV_MODEL_2400, 1200), 1);
  EXPECT_EQ(Key(KRV_MODEL_2400, 1105), 0x80);
  EXPECT_EQ(Key(KRV_MODEL_2400, 1205), 0x80);
  EXPECT_EQ(Key(KRV_MODEL_2400, 11100), 1);
  EXPECT_EQ(TextKey(KRV_MODEL_2400, 15000), "11.7in");

  // The buffer is handed over zeroed and must come back so: there is no device to take a name
  // from.
  std::string name(KRV_PRODUCT_NAME_SIZE, '\0');
  driver_.ReadModelName(name);
  EXPECT_EQ(name, std::string(KRV_PRODUCT_NAME_SIZE, '\0'));
  // The driver's own capabilities claim a feeder and duplex while the table's sources above remain
  // 1, so one cannot be derived from the other here.
  EXPECT_EQ(driver_.GetDeviceCapabilities().feederPresent, 1);
  EXPECT_EQ(driver_.GetDeviceCapabilities().duplex, 1);
  EXPECT_EQ(driver_.GetDeviceCapabilities().firmware, "SIMU");
  EXPECT_TRUE(driver_.CallTexts().empty());
}

TEST_F(DiscoveryTest, ACapaErrorWritesNothingAndDoesNotFinish) {
  driver_.ScriptRead({KRV_ACK_ACCEPT});
  ScriptReply(driver_, "INFO", "#FB AREAi0000850i0001400");
  driver_.ScriptRead(ReplyHeader("INVD"));
  EXPECT_EQ(RaisedCode([&] { zeftest::SetUpCapabilities(driver_, KRV_MODEL_2400); }), KRV_ERR_INVALID_REQUEST);
  // INFO had already reported 14.00 when CAPA failed. The old text shows that the table is written
  // only once both replies are in.
  EXPECT_EQ(TextKey(KRV_MODEL_2400, 15000), "11.7in");
  EXPECT_EQ(Key(KRV_MODEL_2400, 1000), 1);
  EXPECT_EQ(WrittenTexts().back(), "CAPAx0000000");
}

TEST_F(DiscoveryTest, WaitTimesComeFromTheSettingsFile) {
  // Gives the test a settings file without entries, so the first read has to fall back on the
  // defaults.
  zeftest::TempRoot root;
  const std::string section = GetModuleBaseName();
  driver_.ReadWaitTimes();
  EXPECT_EQ(driver_.GetWaitCancelToFinish(), KRV_WAIT_CANCEL_TO_FINISH_DEFAULT);
  EXPECT_EQ(driver_.GetWaitCountersToFinish(), KRV_WAIT_COUNTERS_TO_FINISH_DEFAULT);
  RidevarWriteString(section.c_str(), "WaitTimeBetweenCANandFIN", "1250");
  RidevarWriteString(section.c_str(), "WaitTimeBetweenRESAandFIN", "-5");
  driver_.ReadWaitTimes();
  EXPECT_EQ(driver_.GetWaitCancelToFinish(), 1250);
  // A negative time is not cut to 0 but ignored, and the default of 100% its own key applies; the
  // valid 1250 for the other wait is taken regardless.
  EXPECT_EQ(driver_.GetWaitCountersToFinish(), KRV_WAIT_COUNTERS_TO_FINISH_DEFAULT);
}

// Reads the records as they stand before a driver start has changed them, so it relies on the
// other tests leaving the table restored.
TEST(ConfigRecords, ThreeRecordsThatDifferInNameLengthAndSources) {
  struct Case {
    long model;
    const char* name;
    const char* customMax;
    long sources;
  };
  for (const Case& c : {Case{KRV_MODEL_2400, "KR-2400", "11.7", 1}, Case{KRV_MODEL_3400, "KR-3400", "40", 1205},
                        Case{KRV_MODEL_4400, "KR-4400", "40", 1205}}) {
    const SDKDefValuesC table(KRV400ConfigRecords, c.model);
    EXPECT_STREQ(table.GetString(14001, ""), c.name);
    EXPECT_STREQ(table.GetString(3106, ""), c.customMax);
    EXPECT_EQ(table.GetLong(11100, -1), c.sources);
    EXPECT_EQ(table.GetLong(999, -1), 65535);
    EXPECT_EQ(table.GetLong(12000, -1), 36);
    // The text has 36 characters, the number that key 12000 holds.
    EXPECT_STREQ(table.GetString(12002, ""), "100000001111100011111100000000000000");
    EXPECT_STREQ(table.GetString(3012, ""), "Custom,8.5in,11in");
    EXPECT_EQ(table.GetLong(7014, -1), 600);
    EXPECT_EQ(table.GetLong(10003, -1), 100);
    EXPECT_EQ(table.GetLong(12004, -1), 25000);
    // Text and number keys are apart: 3101 is a number, 3100 a text.
    EXPECT_EQ(table.GetLong(3101, -1), 0);
    EXPECT_EQ(table.GetLong(3100, -1), -1);
    EXPECT_EQ(table.GetLong(1006, -1), -1);
  }
}

TEST(ConfigRecords, EachRecordHoldsItsPairsAndNoFreeOne) {
  // Zero means that no record has begun yet, so there is nothing to count when the first section
  // turns up.
  long section = 0;
  int pairs = 0;
  std::vector<long> sections;
  for (const SDKDefPair* pair = KRV400ConfigRecords; pair->key != SDK_DEF_END; ++pair) {
    EXPECT_NE(pair->key, SDK_DEF_FREE);
    if (pair->key == SDK_DEF_SECTION) {
      if (section != 0) {
        // A record is checked when the next one begins. The last has no successor and is checked
        // after the loop, so a pair added to the records changes the number in both places.
        EXPECT_EQ(pairs, 136) << section;
      }
      section = pair->value;
      sections.push_back(section);
      pairs = 0;
    } else {
      ++pairs;
    }
  }
  EXPECT_EQ(pairs, 136);
  EXPECT_EQ(sections, (std::vector<long>{KRV_MODEL_2400, KRV_MODEL_3400, KRV_MODEL_4400}));
}

}  // namespace
