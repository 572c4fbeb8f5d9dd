// The filter settings' rules and the configuration run behind
// "FilterConfigureDlg". Host thread only.
#include "framework/sdkfiltertags.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
#include "include/ipcomp.h"
#include "include/ipmgr.h"

namespace {

const SDKLongC kOffOn[] = {0, 1};
// The configuration dialog with every row, and without the detection and
// geometry rows.
constexpr long kConfigureFilters = 1;
constexpr long kConfigureFiltersOnly = 4;
constexpr long kNoBarcodeType = 0;
constexpr long kBarcodeMarker = 8;

bool IsOn(SDKTagBaseC* tag) { return tag && tag->GetLong(0) != 0; }

// A setting's text, none without the setting.
std::optional<std::string> TextOf(SDKTagBaseC* tag) {
  if (!tag) return std::nullopt;
  return std::string(tag->GetAscii());
}

const char* OrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// A manager's text as a copy that outlives the manager's next change.
std::optional<std::string> Kept(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

}  // namespace

// Switching on with a parameters count of 55 or less, which is a text of up to 54 characters,
// stores nothing here. The write of 1 to the configure switch starts the run, and Configure then
// sets this switch to 1 or 0 according to whether a chain came back.
void SDKTagFilterEnabledC::SetValue(long i, long v) {
  SDKDriverBaseC& driver = GetDriver();
  auto* configure = dynamic_cast<SDKTagFilterConfigureDlgC*>(driver.FindTag(SDK_TAG_FILTER_CONFIGURE_DLG));
  SDKTagBaseC* parameters = driver.FindTag(SDK_TAG_FILTER_PARAMETERS);
  const bool unconfigured = !parameters || parameters->GetCount() <= SDK_FILTER_UNCONFIGURED_COUNT;
  // The run sets this switch itself when it ends; that write is stored.
  if (v == 1 && unconfigured && !driver.IsAllValuesMode() && configure && !configure->IsRunning()) {
    configure->SetLong(0, 1);
    return;
  }
  SetLongRaw(i, v);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagFilterConfigureDlgC::CreateOwnChoice() {
  return std::make_unique<SDKChoiceListLongC>(kOffOn, 0, GetValueLists());
}

void SDKTagFilterConfigureDlgC::SetValue(long, long v) {
  // A write of 1 that arrives during a run is dropped, so runs do not nest.
  if (v != 1 || running_) return;
  SDKDriverBaseC& driver = GetDriver();
  // The manager is made at the driver start; only a failed allocation
  // leaves none.
  CIPManager* manager = driver.GetIPManager();
  if (!manager) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  const SDKResourceGuardC resources(&driver);
  const CIPComScopeC com;
  running_ = true;
  try {
    Configure(*manager);
  } catch (...) {
    // The flag has to fall on an exception too. Left set, it would make later writes of 1 return
    // at once, and FilterEnabled would store its 1 without a configuration.
    running_ = false;
    throw;
  }
  running_ = false;
}

// Works in three steps: load the manager from the settings, let the user edit, write the result
// back. Each of the six settings may be absent, so each is tested before use.
void SDKTagFilterConfigureDlgC::Configure(CIPManager& manager) {
  SDKDriverBaseC& driver = GetDriver();
  SDKTagBaseC* enabled = driver.FindTag(SDK_TAG_FILTER_ENABLED);
  SDKTagBaseC* parameters = driver.FindTag(SDK_TAG_FILTER_PARAMETERS);
  SDKTagBaseC* barcodeEnabled = driver.FindTagByName("BarcodeEnabled");
  SDKTagBaseC* barcodeParameters = driver.FindTagByName("BarcodeParameters");
  SDKTagBaseC* patchcodeEnabled = driver.FindTagByName("PatchcodeEnabled");
  SDKTagBaseC* patchcodeParameters = driver.FindTagByName("PatchcodeParameters");

  // A switched-off filter reaches the manager as a null pointer, even when its parameters text is
  // still stored.
  const std::optional<std::string> filters = IsOn(enabled) ? TextOf(parameters) : std::nullopt;
  manager.SetIPSettings(OrNull(filters));
  if (IsOn(barcodeEnabled)) {
    manager.SetBarcodeSettings(OrNull(TextOf(barcodeParameters)));
    SDKApplyFilterList(driver, manager);
  } else {
    manager.SetBarcodeSettings(nullptr);
    manager.ClearOperations();
  }
  if (IsOn(patchcodeEnabled))
    manager.SetPatchcodeSettings(true, OrNull(TextOf(patchcodeParameters)));
  else
    manager.SetPatchcodeSettings(false, nullptr);

  manager.Execute(IsConfigurationMode() ? kConfigureFiltersOnly : kConfigureFilters, driver.GetDialogWindow());

  // Writing 1 to the enabled switch comes back through SDKTagFilterEnabledC::SetValue, which
  // stores it because running_ is still set. No chain switches the filter off and leaves its old
  // text in place.
  if (const std::optional<std::string> chain = Kept(manager.GetIPSettings())) {
    if (parameters) parameters->SetAscii(chain->c_str());
    if (enabled) enabled->SetLong(0, 1);
  } else if (enabled) {
    enabled->SetLong(0, 0);
  }
  const std::optional<std::string> barcode = Kept(manager.GetBarcodeSettings());
  // A null text leaves both bar-code settings as they were; the patch-code block below follows the
  // same rule.
  if (barcode && barcodeEnabled && barcodeParameters) {
    barcodeEnabled->SetLong(0, 1);
    barcodeParameters->SetAscii(barcode->c_str());
    SDKReadFilterListBack(driver, manager);
  }
  const std::optional<std::string> patchcode = Kept(manager.GetPatchcodeSettings());
  if (patchcode && patchcodeEnabled && patchcodeParameters) {
    patchcodeEnabled->SetLong(0, 1);
    patchcodeParameters->SetAscii(patchcode->c_str());
  }
}

void SDKApplyFilterList(SDKDriverBaseC& driver, CIPManager& manager) {
  SDKTagBaseC* list = driver.FindTag(SDK_TAG_BARCODE_TYPES);
  if (!list) return;
  std::vector<long> ids;
  for (long i = 0; i < list->GetCount(); ++i) ids.push_back(list->GetLong(i));
  manager.ApplyOperationList(ids);
}

void SDKReadFilterListBack(SDKDriverBaseC& driver, const CIPManager& manager) {
  SDKTagBaseC* list = driver.FindTag(SDK_TAG_BARCODE_TYPES);
  if (!list) return;
  bool marked = false;
  // The marker is looked for before SetCount, because changing the count may lose the entry that
  // holds it.
  for (long i = 0; i < list->GetCount(); ++i) marked = marked || list->GetLong(i) == kBarcodeMarker;
  // A negative default count becomes 0; cast to size_t for the resize below it would be a huge
  // number.
  const long count = std::max(list->GetDefaultCount(), 0L);
  if (list->GetCount() != count) list->SetCount(count);
  std::vector<long> values;
  // The id list ends with a 0 entry.
  for (const uint32_t* id = manager.GetOperationIdList(); *id != 0; ++id)
    if (manager.HasOperation(*id)) values.push_back(static_cast<long>(*id));
  if (marked) values.push_back(kBarcodeMarker);
  // Cuts or pads to the list's size. Types 1 and 2 with the marker give 1, 2, 8, 0 at a count of
  // 4, but only 1, 2 at a count of 2: the marker stands last, so it is cut first.
  values.resize(static_cast<size_t>(count), kNoBarcodeType);
  for (long i = 0; i < count; ++i) list->SetLong(i, values[static_cast<size_t>(i)]);
}
