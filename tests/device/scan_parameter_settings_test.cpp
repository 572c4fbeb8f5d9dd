// The scan parameter block reads the settings the host and the settings
// files know by name: a value written to a setting reaches the block.
#include <gtest/gtest.h>

#include <vector>

#include "device/krv400.h"
#include "device/started_driver.h"
#include "support/temp_root.h"

namespace {

// The automatic switch needs the maker's libraries.
class ParaDriver : public zeftest::StartedDriver {
 public:
  ParaDriver() { StartWithMakerLibraries(); }
};

class ScanParameterSettings : public zeftest::RootTest {
 protected:
  // Reads the value back because a setting that changed or refused it would otherwise look like a
  // mistake in ReadParaInput. A failed assertion leaves this helper, not the calling test.
  void Set(const char* name, long index, long value) {
    SDKTagBaseC* tag = driver_.FindTagByName(name);
    ASSERT_NE(tag, nullptr) << name;
    tag->SetLong(index, value);
    ASSERT_EQ(tag->GetLong(index), value) << name << " takes " << value;
  }

  ParaDriver driver_;
};

struct NamedSettingCase {
  const char* name;
  long mode;  // the image mode under which the setting applies
  long value;
  // A pointer to the member, so one loop can compare a different field of the input for each
  // setting.
  long KRV400ParaInputC::*field;
};

TEST_F(ScanParameterSettings, ReadsEachSettingByItsName) {
  constexpr long kBlackAndWhite = 0x101;
  constexpr long kGray8 = 0x108;
  const NamedSettingCase cases[] = {
      {"JpegQFactor", kGray8, 75, &KRV400ParaInputC::jpegQFactor},
      {"Threshold", kBlackAndWhite, 90, &KRV400ParaInputC::threshold},
      {"UIAutoBrightnessContrast", kBlackAndWhite, 1, &KRV400ParaInputC::uiAutoBrightnessContrast},
  };
  for (const NamedSettingCase& c : cases) {
    // The mode goes first, because the setting written next applies under that image mode.
    Set("Mode", 0, c.mode);
    Set(c.name, 0, c.value);
    EXPECT_EQ(driver_.ReadParaInput().*c.field, c.value) << c.name;
  }
}

// The two name lists and `userGamma` share one index order: gray, red, green, blue.
TEST_F(ScanParameterSettings, TakesEachGammaTableFromItsOwnChannel) {
  const char* const data[KRV_GAMMA_CHANNELS] = {"GammaDataGray", "GammaDataRed", "GammaDataGreen", "GammaDataBlue"};
  const char* const lengths[KRV_GAMMA_CHANNELS] = {"GammaLengthGray", "GammaLengthRed", "GammaLengthGreen",
                                                   "GammaLengthBlue"};
  constexpr long kIndex = 7;
  // Gives the channels the distinct values 10, 20, 30 and 40 at the same index, so two swapped
  // tables cannot pass.
  for (size_t c = 0; c < KRV_GAMMA_CHANNELS; ++c) Set(data[c], kIndex, static_cast<long>(10 * (c + 1)));
  const KRV400ParaInputC in = driver_.ReadParaInput();
  for (size_t c = 0; c < KRV_GAMMA_CHANNELS; ++c) {
    // The table has to be as long as the channel's own length setting says. A mismatch stops the
    // test before the entry is read.
    ASSERT_EQ(static_cast<long>(in.userGamma[c].size()), driver_.FindTagByName(lengths[c])->GetLong(0)) << data[c];
    EXPECT_EQ(in.userGamma[c][kIndex], static_cast<long>(10 * (c + 1))) << data[c];
  }
}

}  // namespace
