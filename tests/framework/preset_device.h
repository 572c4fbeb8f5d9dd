// A test device with the profile settings that presets work with, a
// persistent setting to save and the scanner's name.
#pragma once

#include <gtest/gtest.h>

#include "framework/sdkdevlist.h"
#include "framework/sdkpreset.h"
#include "test_driver.h"
#include "test_tags.h"

namespace zeftest {

class PresetDevice : public zeftest::TestDriver {
 public:
  TextTag scannerId{*this, {SDK_TAG_SCANNER_ID, "ScannerID", {}}, "Scanner A"};
  LongTag level{*this, {1600, "Level", {}}, {}, {50}};
  TextTag newName{*this, {0, SDK_PROFILE_NEW_NAME, {}}};
  // Hidden here, so that a description with line breaks is not saved as a
  // setting value, which a settings file cannot hold.
  TextTag newDescription{*this, {0, SDK_PROFILE_NEW_DESCRIPTION, {}}};
  TextTag select{*this, {5651, SDK_PROFILE_NAME_SELECT, {}}};
  LongTag dialogUpdate{*this, {0, SDK_PROFILE_DIALOG_UPDATE, {}}};
};

// Saves the settings with `level` as the preset of that name.
template <class Device>
void SavePresetAs(Device& device, const char* name, long level) {
  device.level.SetLong(0, level);
  device.newName.SetAscii(name);
  ASSERT_EQ(device.SavePreset(0), 0) << name;
}

}  // namespace zeftest
