// The settings commands of zefhost on a test device: the listing with its
// columns and its JSON form, reading and writing by name or number, values
// typed by the user, and the choices shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/checked_tags.h"
#include "framework/test_device.h"
#include "framework/test_driver.h"
#include "host/modulehost.h"
#include "host/tagclient.h"
#include "host/tagcommands.h"
#include "support/temp_root.h"

namespace {

using ::testing::HasSubstr;
using zeftest::CheckedLong;
using zeftest::CheckedRat;
using zeftest::CheckedText;

// The listing shows the settings in the order they are declared here, so moving a member changes
// the expected text of the listing test.
class NamedDevice : public zeftest::TestDriver {
 public:
  // Supplies the Window setting, number 1690, which heads the listing because this member comes
  // first.
  zeftest::WindowTags windows{*this};
  CheckedRat xResolution{*this, {282, "XResolution", {}}, zeftest::RatList({SDKRatC(150), SDKRatC(300), SDKRatC(600)}, SDKRatC(300))};
  CheckedLong units{*this, {296, "Units", {}}, zeftest::LongList({0, 1, 2, 3}, 1)};
  CheckedText pageSize{*this, {1294, "PageSize", {}}, zeftest::TextList({"Letter", "A4"}, "Letter")};
  CheckedText scannerId{*this, {1290, "ScannerID", {}}, zeftest::AnyText("")};
  // A step of 0 stands for no grid at all and is shown as "any step"; the default 17/2 lies inside
  // the range 1 to 14.
  CheckedRat customWidth{*this, {5844, "CustomPageSizeWidthInch", {}},
                         zeftest::RatRange(SDKRatC(1), SDKRatC(14), SDKRatC(0), SDKRatC(17, 2))};
  CheckedLong timeout{*this, {5831, "NetworkAddTimeout", {}}, zeftest::LongRange(0, 100000, 1, 3600)};
  // The host has no name for 4242 and does not take the one given here: the listing leaves the
  // column blank, the JSON form says null, and a set prints the bare number.
  CheckedLong unnamed{*this, {4242, "Unnamed", {}}};
  // Number 0 keeps a setting out of the listing, and asking for "0" finds nothing either.
  CheckedLong hidden{*this, {0, "Hidden", {}}};
};

class SettingsCommandsTest : public zeftest::RootTest {
 protected:
  // ASSERT ends the setup at the first failure, so no test body runs on a module that did not
  // open.
  void SetUp() override {
    ASSERT_EQ(host_.Open(), 0);
    ASSERT_EQ(host_.Send(ZEF_DRV_SDRIVER), 0);
  }

  std::string List(bool json) {
    std::ostringstream out;
    zefhost::ListTags(tags_, json, out);
    return out.str();
  }
  std::string Get(std::vector<std::string> names) {
    std::ostringstream out;
    zefhost::GetTags(tags_, names, out);
    return out.str();
  }
  // Returns the values read back from the driver after the assignments, which may differ from
  // those asked for.
  std::string Set(std::vector<std::string> assignments) {
    std::ostringstream out;
    zefhost::SetTags(tags_, assignments, out);
    return out.str();
  }
  std::string Choices(const std::string& name) {
    std::ostringstream out;
    zefhost::ShowChoices(tags_, name, out);
    return out.str();
  }
  // Returns the message of a HostError, or an empty string when the call succeeds; tests that
  // expect a refusal therefore look for text.
  template <class F>
  static std::string ErrorOf(F&& f) {
    try {
      f();
    } catch (const zefhost::HostError& e) {
      return e.what();
    }
    return "";
  }

  // The factory comes before the host so that it is in place when SetUp opens the module, and it
  // outlives the host because members are destroyed in reverse order.
  zeftest::DeviceFactoryScope factory_{[] { return std::make_unique<NamedDevice>(); }};
  zefhost::ModuleHost host_{&ZefMain};
  zefhost::TagClient tags_{host_};
};

TEST_F(SettingsCommandsTest, TheListingShowsEveryVisibleSettingInAlignedColumns) {
  // The column widths follow the longest entry, such as CustomPageSizeWidthInch, so a longer name
  // or value in the device shifts all the lines. Text is quoted, which keeps an empty value
  // visible.
  EXPECT_EQ(List(false),
            "NUMBER  NAME                     TYPE      VALUE     CHOICE\n"
            "1690    Window                   long      1         list: -1, 0, 1\n"
            "282     XResolution              rational  300       list: 150, 300, 600\n"
            "296     Units                    long      1         list: 0, 1, 2, 3\n"
            "1294    PageSize                 text      \"Letter\"  list: \"Letter\", \"A4\"\n"
            "1290    ScannerID                text      \"\"        any\n"
            "5844    CustomPageSizeWidthInch  rational  17/2      range: 1 to 14, any step\n"
            "5831    NetworkAddTimeout        long      3600      range: 0 to 100000 step 1\n"
            "4242                             long      0         any\n"
            // The settings the start needs that the device does not declare.
            "277     SamplesPerPixel          long      0         any\n"
            "258     BitsPerSample            long      0         any\n"
            "259     Compression              long      0         any\n"
            "262     PhotoMetric              long      0         any\n"
            "283     YResolution              rational  0         any\n"
            "286     XPosition                long      0         any\n"
            "287     YPosition                long      0         any\n"
            "256     ImageWidth               long      0         any\n"
            "257     ImageLength              long      0         any\n"
            "1282    Brightness               long      0         any\n"
            "1281    Contrast                 long      0         any\n");
}

TEST_F(SettingsCommandsTest, TheJsonListingCarriesTheSameFactsForScripts) {
  // Set through the client directly, to put a quote and a tab into a value that the JSON writer
  // then has to escape.
  tags_.Set(1290, zefhost::TagValue::Text("a \"quoted\"\tname"));
  const std::string json = List(true);
  EXPECT_EQ(json.substr(0, 11), "{\"tags\": [\n");
  EXPECT_THAT(json, HasSubstr("{\"number\": 282, \"name\": \"XResolution\", \"type\": \"rational\", \"value\": \"300\", "
                              "\"choice\": {\"kind\": \"list\", \"items\": [\"150\", \"300\", \"600\"]}}"));
  // A long appears as a bare JSON number, while a rational is a string, since a fraction such as
  // 17/2 has no exact JSON form of its own.
  EXPECT_THAT(json, HasSubstr("{\"number\": 5831, \"name\": \"NetworkAddTimeout\", \"type\": \"long\", \"value\": 3600, "
                              "\"choice\": {\"kind\": \"range\", \"minimum\": 0, \"maximum\": 100000, \"step\": 1}}"));
  EXPECT_THAT(json, HasSubstr("\"value\": \"a \\\"quoted\\\"\\u0009name\", \"choice\": {\"kind\": \"any\"}"));
  EXPECT_THAT(json, HasSubstr("{\"number\": 4242, \"name\": null,"));
  // The last entry is followed by the closing bracket with no comma, which a strict JSON parser
  // would refuse.
  EXPECT_EQ(json.substr(json.size() - 5), "}\n]}\n");
}

TEST_F(SettingsCommandsTest, ASetReadsBackAsTheDriverAnswers) {
  // Names match without regard to case, numbers work in their place, and output uses the host's
  // spelling. 8.25 reads back as 33/4 and 0x10 as 16.
  EXPECT_EQ(Set({"units=2", "XResolution=600", "PageSize=A4", "5844=8.25", "NetworkAddTimeout=0x10"}),
            "Units (296) = 2\n"
            "XResolution (282) = 600\n"
            "PageSize (1294) = \"A4\"\n"
            "CustomPageSizeWidthInch (5844) = 33/4\n"
            "NetworkAddTimeout (5831) = 16\n");
  // 0x50e is 5 x 256 + 14 = 1294, the page size. The set that follows shows two ways of fitting a
  // value: off a list the default is taken (72 becomes 300, not the nearer 150), and beyond a
  // range the nearest end (20 becomes 14).
  EXPECT_EQ(Get({"Units", "0x50e"}), "Units (296) = 2\nPageSize (1294) = \"A4\"\n");
  // Values outside the choice are stored and read as the choice allows.
  EXPECT_EQ(Set({"Units=7", "XResolution=72/1", "CustomPageSizeWidthInch=20"}),
            "Units (296) = 1\nXResolution (282) = 300\nCustomPageSizeWidthInch (5844) = 14\n");
  // Nothing after the equals sign is a valid assignment of empty text.
  EXPECT_EQ(Set({"4242=-5", "ScannerID="}), "4242 = -5\nScannerID (1290) = \"\"\n");
}

TEST_F(SettingsCommandsTest, AValueTypedByTheUserIsReadByTheSettingsType) {
  using zefhost::ValueType;
  struct Case {
    ValueType type;
    const char* text;
    long number;
    long numerator;
    long denominator;
  } good[] = {
      {ValueType::Long, "12", 12, 0, 1},       {ValueType::Long, "-3", -3, 0, 1},
      {ValueType::Long, "0x1F", 31, 0, 1},     {ValueType::Long, "-2147483648", -2147483648L, 0, 1},
      {ValueType::Rational, "17/2", 0, 17, 2}, {ValueType::Rational, "8.5", 0, 85, 10},
      {ValueType::Rational, "-0.25", 0, -25, 100}, {ValueType::Rational, "3", 0, 3, 1},
      {ValueType::Rational, "1/-3", 0, 1, -3},
  };
  // The fields a type does not use keep fixed values: numerator 0 and denominator 1 for a long,
  // number 0 for a rational. Fractions stay unreduced, and a sign stays where it was typed, so
  // 1/-3 has the denominator -3.
  for (const Case& c : good) {
    const zefhost::TagValue v = zefhost::ParseValue(c.type, c.text);
    EXPECT_EQ(v.type, c.type) << c.text;
    EXPECT_EQ(v.number, c.number) << c.text;
    EXPECT_EQ(v.numerator, c.numerator) << c.text;
    EXPECT_EQ(v.denominator, c.denominator) << c.text;
  }
  struct Bad {
    ValueType type;
    const char* text;
  } bad[] = {{ValueType::Long, "12.5"},       {ValueType::Long, "abc"},       {ValueType::Long, ""},
             {ValueType::Long, "2147483648"}, {ValueType::Long, "1 2"},       {ValueType::Rational, "1/0"},
             {ValueType::Rational, "1.1234567"}, {ValueType::Rational, "x/2"}, {ValueType::Rational, "1.-5"},
             {ValueType::Rational, ""}};
  // Any message will do here. The table includes 2147483648, one more than a signed 32-bit long
  // holds, a zero denominator, and a sign after the decimal point.
  for (const Bad& b : bad)
    EXPECT_NE(ErrorOf([&] { zefhost::ParseValue(b.type, b.text); }), "") << b.text;
  // Text is taken exactly as typed, outer spaces included, and has no invalid form to refuse in
  // this case.
  EXPECT_EQ(zefhost::ParseValue(ValueType::Text, " spaced ").text, " spaced ");
}

TEST_F(SettingsCommandsTest, ASettingIsNamedByNameOrNumberAndMustBeTheDrivers) {
  struct Case {
    const char* name;
    uint16_t number;
  } cases[] = {{"Units", 296}, {"UNITS", 296}, {"296", 296}, {"0x128", 296}, {"4242", 4242}};
  // One setting can be reached in several spellings: 0x128 is 256 + 40 = 296. A number the driver
  // has is accepted even when the host knows no name for it, as with 4242.
  for (const Case& c : cases) EXPECT_EQ(zefhost::ResolveTag(tags_, c.name), c.number) << c.name;
  EXPECT_THAT(ErrorOf([&] { zefhost::ResolveTag(tags_, "Nope"); }), HasSubstr("no setting is named Nope"));
  EXPECT_THAT(ErrorOf([&] { zefhost::ResolveTag(tags_, "0"); }), HasSubstr("no setting is named 0"));
  // 70000 does not fit the 16-bit number of a setting; cut down it would become 4464, so it has to
  // be refused before it is narrowed.
  EXPECT_THAT(ErrorOf([&] { zefhost::ResolveTag(tags_, "70000"); }), HasSubstr("no setting is named 70000"));
  // ScanType is a name the host knows but this device does not declare, which gets a different
  // message from a name that is unknown altogether.
  EXPECT_THAT(ErrorOf([&] { zefhost::ResolveTag(tags_, "ScanType"); }), HasSubstr("the driver has no setting ScanType"));
  EXPECT_THAT(ErrorOf([&] { Set({"Units"}); }), HasSubstr("set needs NAME=VALUE"));
  EXPECT_THAT(ErrorOf([&] { Set({"Units=one"}); }), HasSubstr("not a whole number"));
  EXPECT_THAT(ErrorOf([&] { Get({}); }), HasSubstr("get needs"));
}

TEST_F(SettingsCommandsTest, TheChoicesOfASettingWithItsDefault) {
  // List items follow the heading one to a line, in the order the device gave them. A range or a
  // free value fits on the heading line.
  EXPECT_EQ(Choices("PageSize"), "PageSize (1294): list of 2 items, default \"Letter\"\n  \"Letter\"\n  \"A4\"\n");
  // Asked for by number, the setting is still shown under its name.
  EXPECT_EQ(Choices("5831"), "NetworkAddTimeout (5831): range 0 to 100000 step 1, default 3600\n");
  EXPECT_EQ(Choices("CustomPageSizeWidthInch"),
            "CustomPageSizeWidthInch (5844): range 1 to 14, any step, default 17/2\n");
  EXPECT_EQ(Choices("ScannerID"), "ScannerID (1290): any text, default \"\"\n");
  EXPECT_EQ(Choices("XResolution"), "XResolution (282): list of 3 items, default 300\n  150\n  300\n  600\n");
}

}  // namespace
