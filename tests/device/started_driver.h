// The scanner driver started without a scanner as one model, with the
// capability table that a JPEG-capable scanner's discovery leaves (pages
// turned by the kit), and put
// back as it was at the end.
#pragma once

#include "device/krv400.h"
#include "device/scripted_driver.h"
#include "include/sdkdef.h"
#include "maker_libraries.h"

namespace zeftest {

class StartedDriver : public KRV400DriverC {
 public:
  ~StartedDriver() override { OnEndDriver(); }
  void OpenDevice() override {}

 protected:
  // The start, called by the test's driver once its own settings exist.
  void Start(long model = KRV_MODEL_4400) {
    constexpr long kUncompressedOrJpeg = 0x41;
    SDKDefValuesC section(KRV400ConfigRecords, model);
    for (const size_t kind : {SDK_KIND_GRAY, SDK_KIND_COLOUR})
      section.SetLong(SDK_CAP_COMPRESSIONS.key + SDK_CAP_KIND_STEP * static_cast<long>(kind), kUncompressedOrJpeg,
                      false);
    // The kit turns pages for the feed orientation; flatbed, feeder and
    // duplex.
    section.SetLong(SDK_CAP_KIT_ORIENTATION.key, 1, false);
    section.SetLong(SDK_CAP_SOURCE_FLAGS.key, SDK_SOURCE_FLATBED | SDK_SOURCE_FEEDER | SDK_SOURCE_BOTH | SDK_SOURCE_DUPLEX,
                    false);
    OnNewDriver();
    SetModelId(model);
    SetStateFlag(1);
    OnStartDriver();
  }
  // The same, with the maker's image libraries installed first.
  void StartWithMakerLibraries(long model = KRV_MODEL_4400) {
    InstallMakerLibrary(maker::kKotrunFile);
    InstallMakerLibrary(maker::kKoblaFile);
    Start(model);
  }

 private:
  CapabilityTableKeeper table_;
};

}  // namespace zeftest
