// The settings that tell the host what the driver offers beside its
// settings: whether it has a more-settings and an extended dialog, and its
// legal notice. Host thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "include/sdktags.h"

constexpr uint16_t SDK_TAG_MORE_SETTINGS = 0x512;
constexpr uint16_t SDK_TAG_EXTENDED_DIALOG = 0x690;

// The dialog template of the extended dialog, in the language it must have.
constexpr const char* SDK_EXTENDED_DIALOG = "EXTENDEDDIALOG";
constexpr uint16_t SDK_EXTENDED_DIALOG_LANGUAGE = 0x409;

// A setting that reads 1 while the driver offers something, as its Init
// found: the host cannot change it.
class SDKTagOfferC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagOfferC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  bool IsPersistent() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
  void SetOffered(bool offered) { offered_ = offered; }

 private:
  bool offered_ = false;
};

// "MoreSettings": 1 when the driver names pages for its more-settings
// dialog, asked once at each start.
class SDKTagMoreSettingsC : public SDKTagOfferC {
 public:
  explicit SDKTagMoreSettingsC(SDKDriverBaseC& driver) : SDKTagOfferC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_MORE_SETTINGS; }
  const char* GetName() override { return "MoreSettings"; }
  void Init() override;
};

// "ExtendedDialog": 1 when the module holds the extended dialog's template
// in US English, looked up once at each start.
class SDKTagExtendedDialogC : public SDKTagOfferC {
 public:
  explicit SDKTagExtendedDialogC(SDKDriverBaseC& driver) : SDKTagOfferC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_EXTENDED_DIALOG; }
  const char* GetName() override { return "ExtendedDialog"; }
  void Init() override;
};

// "CopyrightInfo": the one text of the legal notice.
class SDKTagCopyrightInfoC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagCopyrightInfoC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  const char* GetName() override { return "CopyrightInfo"; }
  bool IsPersistent() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The notice's text: trademarks, then rights.
extern const char* const SDK_COPYRIGHT_NOTICE;
