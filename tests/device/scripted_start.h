// The scanner driver started over the scripted transport against a scanner
// whose INFO and CAPA replies the test gives, so that the settings' rules
// follow what the replies say. The capability table comes back as it was.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/scripted_driver.h"

namespace zeftest {

// INFO of a scanner with a feeder of 8.5 x 14 inches at 600 dpi and a
// flatbed of 8.5 x 11.7 inches at 1200 dpi.
inline const std::string kFeederAndFlatbedInfo =
    "#PRDh010KR-4400         #ADFTYPEFEED#ADFAREAi0000850i0001400#ADFAMINi0000197i0000291"
    "#ADFAMAXi0000850i0001400#ADFRESOi0000600#FB AREAi0000850i0001170#FB RESOi0001200";

class ScriptedStart : public ScriptedDriver {
 public:
  ScriptedStart(const std::string& info, const std::string& capa, long model = KRV_MODEL_4400) {
    // The session is closed, as after "FIN "; the start opens it.
    ScriptRead(ReplyHeader("FIN "));
    SendFinish();
    ScriptRead({KRV_ACK_ACCEPT});
    ScriptReply(*this, "INFO", info);
    ScriptReply(*this, "CAPA", capa);
    ScriptRead(ReplyHeader("FIN "));
    // The roller check after the start: counters of a new scanner.
    ScriptOpeningReply(*this, "RESA");
    ScriptRead(ReplyHeader("FIN "));
    OnNewDriver();
    SetModelId(model);
    OnStartDriver();
  }
  ~ScriptedStart() override { OnEndDriver(); }
  void OpenDevice() override {}

  // The output kinds as the host chooses them.
  void BlackAndWhite() { SetMode(1, 1); }
  void Gray() { SetMode(1, 8); }
  void Colour() { SetMode(3, 8); }

 private:
  void SetMode(long samples, long bits) {
    SamplesPerPixel.SetLong(0, samples);
    BitsPerSample.SetLong(0, bits);
    PhotoMetric.SetLong(0, samples == 3 ? 2 : bits == 1 ? 0 : 1);
  }

  CapabilityTableKeeper table_;
};

// The values of a setting's list choice, in order.
inline std::vector<long> ListOf(SDKTagBaseC& tag) {
  const std::unique_ptr<SDKChoiceBaseC> choice = tag.CreateChoice();
  std::vector<long> values;
  for (long k = 0; k < choice->GetCount(); ++k) values.push_back(choice->GetLong(k));
  return values;
}

// A setting's range choice: minimum, maximum and default; nothing for a list.
struct RangeC {
  long minimum;
  long maximum;
  long defaultValue;
  bool operator==(const RangeC&) const = default;
};
inline RangeC RangeOf(SDKTagBaseC& tag) {
  const std::unique_ptr<SDKChoiceBaseC> choice = tag.CreateChoice();
  EXPECT_TRUE(choice->IsRange()) << tag.GetName();
  return {choice->GetLong(SDK_ITEM_FIRST), choice->GetLong(SDK_ITEM_LAST), choice->GetDefaultLong(0)};
}

}  // namespace zeftest
