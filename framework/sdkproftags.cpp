// The profile settings' rules: selecting and reading the selected preset,
// its preset list, the modified mark, and the settings around it. Host
// thread only.
#include "framework/sdkprofile.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "framework/sdkpreset.h"
#include "framework/sdktext.h"
#include "win32/file.h"

namespace {

// Implements what reading and writing the profile settings does. Writing the selection stores its
// name, loads the preset and asks for a new preset list; reading it derives the answer from the
// stored name, the modified mark and the presets that exist. The request for a new list travels in
// the update setting, which CreateOwnChoice clears when it lists the presets again. Flags on the
// selection keep loading, listing and creating the default preset from starting themselves again.
constexpr const char* kDeletedMark = " [Deleted]";
constexpr long kMostPresets = 255;
constexpr DWORD kTempPathSize = 1024;

std::string DefaultName() { return SDKTranslate(SDK_DEFAULT_PRESET); }

// A text setting's own text, also while it is disabled.
const char* OwnText(SDKTagAsciiC& tag) {
  // GetDisabledValue calls this function, so a GetAscii that asked for the disabled value again
  // would not end. The scope makes it read the setting's own text.
  const SDKAllValuesScopeC allValues(tag.GetDriver());
  return tag.GetAscii();
}

// Runs for the life of a scope with the flag set.
class FlagScopeC {
 public:
  explicit FlagScopeC(bool& flag) : flag_(flag) { flag_ = true; }
  // Clears the flag instead of restoring its earlier value, so scopes on one flag must not nest;
  // the users below test the flag first.
  ~FlagScopeC() { flag_ = false; }
  FlagScopeC(const FlagScopeC&) = delete;
  FlagScopeC& operator=(const FlagScopeC&) = delete;

 private:
  bool& flag_;
};

// The text as the preset controls show it, in a scratch buffer: the first
// of the deleted mark and the default preset's name that it holds is shown
// in the user's language; the rest is a preset name and stays as it is.
const char* ShownPresetText(SDKDriverBaseC& driver, const char* text) {
  std::string shown = text ? text : "";
  const SDKResourceGuardC resources(&driver);
  // In "Photo [Deleted]" the mark is found at position 5 and only that part is replaced. The loop
  // ends after one replacement, so translated text is not searched again.
  for (const char* mark : {kDeletedMark, SDK_DEFAULT_PRESET}) {
    const size_t at = shown.find(mark);
    if (at == std::string::npos) continue;
    shown.replace(at, strlen(mark), SDKTranslate(mark));
    break;
  }
  return CopyStringBounded(GetScratchBuffer(), shown.c_str(), SDK_SCRATCH_SIZE);
}

// A list of one text that the choice owns.
struct OwnedItemC {
  explicit OwnedItemC(const char* text) : item(text, 0, 0) {}
  SDKAsciiChoiceItemC item;
};

// The item sits in the first base because bases are constructed in order: the list base refers to
// the item, which must already exist by then.
class SDKOneItemListC : private OwnedItemC, public SDKChoiceListAsciiC {
 public:
  SDKOneItemListC(const char* text, const SDKTextListsC* lists)
      : OwnedItemC(text), SDKChoiceListAsciiC(std::span(&item, 1), item, lists) {}
};

}  // namespace

const char* SDKTagProfileNewNameC::GetDisabledValue() { return OwnText(*this); }

const char* SDKTagProfileNewDescriptionC::GetDisabledValue() { return OwnText(*this); }

std::optional<std::string> SDKTagProfileNewDescriptionC::GetStoredText(long count) {
  std::optional<std::string> text = SDKCheckedTagAsciiC::GetStoredText(count);
  if (text) {
    // Each byte is replaced by one byte, so a carriage return and line feed become 1 and 2, the
    // length stays the same, and SetStoredText can turn them back.
    std::replace(text->begin(), text->end(), '\r', '\x01');
    std::replace(text->begin(), text->end(), '\n', '\x02');
  }
  return text;
}

void SDKTagProfileNewDescriptionC::SetStoredText(const char* text, long count) {
  std::string plain = text ? text : "";
  std::replace(plain.begin(), plain.end(), '\x01', '\r');
  std::replace(plain.begin(), plain.end(), '\x02', '\n');
  SDKCheckedTagAsciiC::SetStoredText(plain.c_str(), count);
}

// ---- The selected preset ----

const char* SDKTagProfileNameSelectC::GetDisabledValue() {
  answer_ = DefaultName();
  return answer_.c_str();
}

std::string SDKTagProfileNameSelectC::StoredName() {
  const char* stored = GetAsciiRaw();
  return stored ? stored : "";
}

void SDKTagProfileNameSelectC::SetAsciiValue(const char* text) {
  SDKDriverBaseC& driver = GetDriver();
  // Copied first, as the text may lie in a buffer of this setting that the steps below overwrite.
  const std::string name = text ? text : "";
  // An unknown name leaves the selection unchanged. The default name is accepted even without a
  // file.
  if (!driver.PresetExists(name.c_str()) && name != DefaultName()) return;
  modified_ = false;
  if (SDKTagBaseC* update = driver.FindProfileTag(SDK_PROFILE_NAME_SELECT_UPDATE)) update->SetLong(0, 1);
  const std::string sanitised = driver.SanitizePresetName(name.c_str());
  // A selection that the loading of another one makes only stores.
  if (!driver.IsAllValuesMode() && !building_) {
    const FlagScopeC selecting(building_);
    try {
      if (SDKEqualsNoCase(sanitised.c_str(), DefaultName().c_str())) driver.ResetToDefaultPreset(false);
      // LoadPreset is given no name, so the selection must be stored before it runs.
      SetAsciiRaw(sanitised.c_str());
      driver.LoadPreset();
    } catch (const SDKErrorC&) {
      // A preset that cannot be loaded leaves the settings as they are.
    }
    if (SDKTagBaseC* setup = driver.FindProfileTag(SDK_PROFILE_SETUP_NAME)) setup->SetAscii(sanitised.c_str());
  }
  display_.clear();
  // Stored again because the load may have written this setting; for a selection made during a
  // load this is the only store.
  SetAsciiRaw(sanitised.c_str());
}

const char* SDKTagProfileNameSelectC::GetAsciiValue() {
  SDKDriverBaseC& driver = GetDriver();
  answer_ = StoredName();
  // In this mode the bare stored name is answered, without a proposed name or the deleted mark.
  if (driver.IsAllValuesMode()) return answer_.c_str();
  // A missing default preset is created by the first read that needs it. If the reset reads this
  // setting again, creatingDefault_ gives that read the plain name.
  if (!modified_ && answer_ == DefaultName() && !driver.PresetExists(answer_.c_str())) {
    if (creatingDefault_) return answer_.c_str();
    const FlagScopeC creating(creatingDefault_);
    driver.ResetToDefaultPreset(true);
    answer_ = StoredName();
  }
  // The modified mark is tested first, so changed settings get a proposed name even when the
  // preset's file is gone. The search below keeps the deleted mark from being added to a name that
  // already holds it.
  if (modified_) {
    answer_ = driver.MakeUniquePresetName(answer_.c_str());
  } else if (!driver.PresetExists(answer_.c_str()) && answer_.find(kDeletedMark) == std::string::npos) {
    answer_ += SDKTranslate(kDeletedMark);
  }
  return answer_.c_str();
}

const char* SDKTagProfileNameSelectC::GetValueText(long, uint32_t) { return ShownPresetText(GetDriver(), GetAscii()); }

const char* SDKTagProfileNameSelectC::GetChoiceText(long k, uint32_t) {
  // Held until the text has been copied to the scratch buffer, as the text may belong to the
  // choice.
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  return ShownPresetText(GetDriver(), choice->GetText(k));
}

const char* SDKTagProfileNameSelectC::GetDisplayText() {
  if (display_.empty()) {
    answer_ = StoredName();
    return answer_.c_str();
  }
  return display_.c_str();
}

std::unique_ptr<SDKChoiceBaseC> SDKTagProfileNameSelectC::CreateOwnChoice() {
  // A request made while the list is built or a preset loads gets this simple choice, which ends
  // the recursion.
  if (building_) return std::make_unique<SDKChoiceAnyAsciiC>(*this, "", 1);
  SDKDriverBaseC& driver = GetDriver();
  SDKTagBaseC* update = driver.FindProfileTag(SDK_PROFILE_NAME_SELECT_UPDATE);
  // The kept list is reused only when no rebuild is requested and the last build added the
  // selection itself. The count is -1 before the first build and 0 when nothing was added; both
  // lead to a new listing.
  if (!(update && update->GetLong(0) == 0 && cachedCount_ > 0)) {
    presets_ = driver.ListPresets(kMostPresets);
    // Cleared before the selection is read, so a request raised by that read stays for the next
    // call.
    if (update) update->SetLong(0, 0);
    std::string current;
    {
      const FlagScopeC building(building_);
      current = GetAsciiValue();
    }
    if (!driver.PresetExists(current.c_str()) && !SDKEqualsNoCase(current.c_str(), DefaultName().c_str())) {
      // With three presets in the folder, the added selection gets position 3 and the count
      // becomes 4.
      presets_.emplace_back(current.c_str(), static_cast<long>(presets_.size()), 0);
      cachedCount_ = static_cast<long>(presets_.size());
    } else {
      cachedCount_ = 0;
    }
  }
  return std::make_unique<SDKChoiceListAsciiC>(presets_, presets_.front(), GetValueLists());
}

void SDKTagProfileNameSelectC::CheckModified() {
  SDKDriverBaseC& driver = GetDriver();
  // Once set, the mark stays until a selection or SetModified clears it, so no further comparison
  // is needed.
  if (modified_ || !driver.IsStarted()) return;
  const std::string name = StoredName();
  const std::string preset = driver.GetPresetPath(name.c_str());
  if (preset.empty() || !driver.PresetExists(name.c_str())) return;
  char folder[kTempPathSize] = "";
  char temporary[MAX_PATH] = "";
  const DWORD length = GetTempPathA(kTempPathSize, folder);
  // GetTempPathA answers 0 on failure and the needed size when the buffer is too small.
  // GetTempFileNameA with 0 creates the file, which is why it is deleted at the end.
  if (length == 0 || length >= kTempPathSize || GetTempFileNameA(folder, "ZEF", 0, temporary) == 0) return;
  try {
    driver.SaveTagsToFile(SDK_PRESET_SECTION, temporary);
    if (SDKTagBaseC* description = driver.FindProfileTag(SDK_PROFILE_NEW_DESCRIPTION))
      driver.WritePresetDescription(description->GetAscii(), temporary);
  } catch (const SDKErrorC&) {
    // What could not be written compares as missing.
  }
  if (driver.PresetsDiffer(temporary, preset.c_str())) modified_ = true;
  DeleteFileA(temporary);
}

// ---- The read-only name ----

std::unique_ptr<SDKChoiceBaseC> SDKTagProfileReadOnlyNameC::CreateOwnChoice() {
  auto* select = dynamic_cast<SDKTagProfileNameSelectC*>(GetDriver().FindProfileTag(SDK_PROFILE_NAME_SELECT));
  return std::make_unique<SDKOneItemListC>(select ? select->GetDisplayText() : "", GetValueLists());
}

const char* SDKTagProfileReadOnlyNameC::GetValueText(long, uint32_t) {
  return ShownPresetText(GetDriver(), GetAscii());
}

// ---- The marks and the enabler ----

void SDKTagProfileDialogUpdateC::SetValue(long, long v) {
  // The value goes straight to the update setting and is not stored here.
  if (SDKTagBaseC* update = GetDriver().FindProfileTag(SDK_PROFILE_NAME_SELECT_UPDATE)) update->SetLong(0, v);
}

bool SDKTagProfileUnprotectedEnablerC::IsEnabled() {
  SDKDriverBaseC& driver = GetDriver();
  if (driver.IsAllValuesMode()) return true;
  SDKTagBaseC* select = driver.FindProfileTag(SDK_PROFILE_NAME_SELECT);
  if (!select) return false;
  // With modified settings this is the proposed name, so the answer is false unless a preset of
  // that name exists.
  const std::string name = select->GetAscii();
  return !SDKEqualsNoCase(name.c_str(), DefaultName().c_str()) && driver.PresetExists(name.c_str());
}
