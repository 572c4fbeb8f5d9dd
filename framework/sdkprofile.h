// The profile settings: the name and description of the preset being
// saved, the selected preset (choosing one loads it), the marks that make
// the preset list and the controls refresh, and the enabler of the controls
// that must not act on the default preset. The device declares them; their
// behaviour is the kit's. Host thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/sdktags.h"

// The name under which the settings are saved. Never persistent; while
// disabled it still shows its text.
class SDKTagProfileNewNameC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagProfileNewNameC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  uint16_t GetNumber() override { return 5647; }
  const char* GetName() override { return "ProfileNewName"; }
  bool IsPersistent() override { return false; }
  const char* GetDisabledValue() override;
};

// The description of the selected or new preset. Its line breaks are
// saved as the bytes 1 and 2, so that a settings file holds it on one line.
class SDKTagProfileNewDescriptionC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagProfileNewDescriptionC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  uint16_t GetNumber() override { return 5649; }
  const char* GetName() override { return "ProfileNewDescription"; }
  const char* GetDisabledValue() override;

 protected:
  std::optional<std::string> GetStoredText(long count) override;
  void SetStoredText(const char* text, long count) override;
};

// The selected preset. Writing a name selects the preset and loads it
// (the default one resets every setting); reading it gives the name, or
// while the settings differ from the preset the name proposed for saving
// them, or for a preset whose file is gone the name marked " [Deleted]".
class SDKTagProfileNameSelectC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagProfileNameSelectC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  uint16_t GetNumber() override { return 5651; }
  const char* GetName() override { return "ProfileNameSelect"; }
  const char* GetDisabledValue() override;
  bool RefreshOnTimer() override { return false; }
  void SetAsciiValue(const char* text) override;
  const char* GetAsciiValue() override;
  // Preset names are shown as they are; only the default preset's name and
  // the deleted mark are shown in the user's language.
  const char* GetValueText(long i, uint32_t mask) override;
  const char* GetChoiceText(long k, uint32_t mask) override;

  // The display form when one was stored, else the stored name.
  virtual const char* GetDisplayText();
  // Before the controls refresh: marks the selection modified when the
  // settings differ from the selected preset's file.
  virtual void CheckModified();
  virtual void SetModified(bool modified) { modified_ = modified; }
  bool IsModified() const { return modified_; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  // The stored name, as a restore reads it.
  std::string StoredName();

  bool modified_ = false;
  std::string display_;
  // What a read answers, valid until the next read.
  std::string answer_;
  // The preset list of the last choice; rebuilt when the list is marked
  // changed or the selection was not in the folder.
  std::vector<SDKAsciiChoiceItemC> presets_;
  long cachedCount_ = -1;
  // Set while the list is built and while the default preset is written,
  // so that neither starts itself again.
  bool building_ = false;
  bool creatingDefault_ = false;
};

// The selected preset's display name, for a control that only shows it.
class SDKTagProfileReadOnlyNameC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagProfileReadOnlyNameC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  const char* GetName() override { return "ProfileReadOnlyName"; }
  bool IsPersistent() override { return false; }
  const char* GetValueText(long i, uint32_t mask) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// A value written here marks the preset list for rebuilding.
class SDKTagProfileDialogUpdateC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagProfileDialogUpdateC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "ProfileDialogUpdate"; }
  bool IsPersistent() override { return false; }
  void SetValue(long i, long v) override;
};

// Non-zero: the preset list must be rebuilt.
class SDKTagProfileNameSelectUpdateC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagProfileNameSelectUpdateC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "ProfileNameSelectUpdate"; }
  bool IsPersistent() override { return false; }
};

// Enabled only while a real, existing preset is selected.
class SDKTagProfileUnprotectedEnablerC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagProfileUnprotectedEnablerC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "ProfileUnprotectedEnabler"; }
  bool IsPersistent() override { return false; }
  bool IsEnabled() override;
};

// The profile buttons and hooks of the user interface, exported under
// their plain names: each passes the window to the driver's operation and
// answers its result.
extern "C" {
ZEFWIN_EXPORT long WINAPI SDKProfileNewFunc(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI SDKProfileDeleteFunc(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI SDKProfileImportFunc(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PROFILE_NEW_start(SDKDriverBaseC* driver, HWND window);
ZEFWIN_EXPORT long WINAPI PROFILE_NEW_exit(SDKDriverBaseC* driver, HWND window);
}
