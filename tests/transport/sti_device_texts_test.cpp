// The wide texts of a Still Image device reach the driver in the system
// code page: its description in the device record, and its internal name
// in the "STI - " name that lists and selects it.
#include <gtest/gtest.h>

#include <cstring>

#include "scsi_test_bus.h"
#include "transport/scsiiosti.h"

namespace zeftest {
namespace {

struct TextCase {
  const char* what;
  std::u16string description;
  std::u16string internalName;
  std::string recorded;  // the description as the record holds it
  std::string listed;    // the name the device is listed and selected by
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.what; }

// The pass-through that drives every device, so that each description can be seen.
class AnyDeviceTransport : public SDKSTIPassthroughC {
 public:
  bool AcceptsStiDevice(const SDKStiDeviceRecord*) override { return true; }
};

class StiDeviceTextsTest : public TransportBusTest, public ::testing::WithParamInterface<TextCase> {
 protected:
  StiDeviceTextsTest() {
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, device_));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 2, 0}, {GetParam().internalName, GetParam().description, u"TOVAK", 0}));
  }
  std::shared_ptr<ScriptedDevice> device_ = InquiryDevice();
};

TEST_P(StiDeviceTextsTest, TextsAreNarrowedToTheSystemCodePage) {
  const TextCase& c = GetParam();
  AnyDeviceTransport sti;
  sti.Open(0);
  EXPECT_EQ(Enumerate(sti), (Listing{{c.listed, ""}})) << c.what;
  const std::vector<SDKStiDeviceRecord> records = sti.GetStiWorker()->Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::string(records[0].description, strnlen(records[0].description, sizeof records[0].description)),
            c.recorded)
      << c.what;
  EXPECT_EQ(records[0].description[sizeof records[0].description - 1], '\0') << c.what;
  sti.Select(c.listed.c_str());
  EXPECT_TRUE(sti.GetStiWorker()->IsOpen()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StiDeviceTextsTest,
    ::testing::Values(
        TextCase{"plain texts", u"TOVAK KR-4400", u"ZEFSTI\\0000", "TOVAK KR-4400", "STI - 0000"},
        TextCase{"characters of the code page beyond Latin-1", u"TOVAK \u20AC \u0160\u0178", u"ZEFSTI\\00\u20AC\u2122",
                 "TOVAK \x80 \x8A\x9F", "STI - 00\x80\x99"},
        TextCase{"characters the code page lacks", u"TOVAK \u0100\u4E2D \U0001F600.", u"ZEFSTI\\0\u0100\u4E2D1",
                 "TOVAK ?? ?.", "STI - 0??1"},
        TextCase{"a description longer than the record", std::u16string(200, u'\u00E9'), u"ZEFSTI\\0003",
                 std::string(127, '\xE9'), "STI - 0003"}));

}  // namespace
}  // namespace zeftest
