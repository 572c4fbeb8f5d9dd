// The resolution, preview and page-size settings.
#include "framework/sdkrestags.h"

#include <cstring>
#include <span>
#include <utility>

#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkridevar.h"
#include "framework/sdkstdtags.h"

namespace {

// Determines what the resolution, preview and page-size settings offer and what a write to them
// changes elsewhere. Choices are built on request from the driver's capabilities: resolutions and
// preview by image kind, the page list by model. X and Y resolution write to each other, and a
// guard in X ends the circle. Both page settings use the page list and default page held in the
// capabilities, so a default read by one is seen by the other.
constexpr const char* kDefaultPageSizeKey = "DefaultPageSize";
constexpr long kPageNameSize = 128;
constexpr size_t kRangeItems = 4;  // default, minimum, maximum, step
// The sets of YResolution follow those of XResolution, one per image kind.
constexpr size_t kYSets = SDK_KIND_COUNT;

// The choice of a capability resolution set; null for a set of a kind the
// kit does not know.
std::unique_ptr<SDKChoiceBaseC> ResolutionChoice(const SDKResolutionSetC& set, const SDKNumberListsC* lists) {
  const std::span<const SDKRatC> items = set.items;
  // The set starts with its default, which the choice takes after minimum, maximum and step. A
  // range with fewer than four items gives null, like an unknown kind.
  if (set.kind == SDK_RESOLUTION_RANGE && items.size() >= kRangeItems)
    return std::make_unique<SDKChoiceRangeC>(items[1], items[2], items[3], items[0], 1, lists);
  // The first item is the default and is not offered by itself: 300, 150, 300, 600 offers 150, 300
  // and 600 with 300 as the default.
  if (set.kind == SDK_RESOLUTION_LIST && !items.empty())
    return std::make_unique<SDKChoiceListRatC>(items.subspan(1), items[0].numerator, items[0].denominator, lists);
  return nullptr;
}

const SDKResolutionSetC& SetOf(SDKDriverBaseC& d, size_t offset) {
  // For image kind 1, X reads set 1 and Y reads set 1 + SDK_KIND_COUNT.
  return d.GetCapabilities().resolutionSets[d.GetImageKind() + offset];
}

// "UseOldAffects" asks for the scan area to follow resolution changes.
void ResetAreaAfterResolution(SDKDriverBaseC& d) {
  if (SDKValueOr(d.GetOptionalTag(SDKOptionalTag::UseOldAffects), 0) != 0) d.ResetAreaInchTags();
}

bool IsFastPreview(SDKDriverBaseC& d) { return SDKValueOr(d.GetOptionalTag(SDKOptionalTag::PreviewSpeed), 0) != 0; }

// A write that leads back to the setting whose write runs does nothing.
class WriteGuardC {
 public:
  // entered_ takes the flag's state before the body sets it, so only the outermost guard counts as
  // entered and clears the flag.
  explicit WriteGuardC(bool& writing) : writing_(writing), entered_(!writing) { writing_ = true; }
  ~WriteGuardC() {
    if (entered_) writing_ = false;
  }
  WriteGuardC(const WriteGuardC&) = delete;
  WriteGuardC& operator=(const WriteGuardC&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool& writing_;
  bool entered_;
};

}  // namespace

SDKRatC SDKUnpackRatio(long packed) {
  // Packed 0x00020011 gives numerator 17 and denominator 2, which is 8.5 inches. The unsigned type
  // keeps a high top bit from making the denominator negative.
  const uint32_t word = static_cast<uint32_t>(packed);
  return SDKRatC(static_cast<long>(word & 0xFFFF), static_cast<long>(word >> 16));
}

// ---- Resolutions ----

std::unique_ptr<SDKChoiceBaseC> SDKTagXResolutionC::CreateOwnChoice() {
  std::unique_ptr<SDKChoiceBaseC> choice = ResolutionChoice(SetOf(GetDriver(), 0), GetValueLists());
  // Y can fall back on X's choice, but X has no other source.
  if (!choice) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  return choice;
}

void SDKTagXResolutionC::SetRatValue(long i, long numerator, long denominator) {
  const WriteGuardC guard(writing_);
  if (!guard.Entered()) return;
  SDKDriverBaseC& d = GetDriver();
  // Stored before Y is written, so that a Y that follows X already reads the new value.
  SetRatRaw(i, numerator, denominator);
  SDKRequiredTag(d.GetStartTag(SDKStartTag::YResolution)).SetRat(i, numerator, denominator);
  ResetAreaAfterResolution(d);
}

bool SDKTagYResolutionC::FollowsX() { return SetOf(GetDriver(), kYSets).kind == SDK_RESOLUTION_FOLLOWS_X; }

std::unique_ptr<SDKChoiceBaseC> SDKTagYResolutionC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  // A set that follows X gives no choice of its own, so Y then offers X's choice, narrowed by Y's
  // own limits.
  if (std::unique_ptr<SDKChoiceBaseC> own = ResolutionChoice(SetOf(d, kYSets), GetValueLists())) return own;
  return SDKNarrowRatChoice(SDKRequiredTag(d.GetStartTag(SDKStartTag::XResolution)).FreshChoice(),
                            SDKNarrowingOf(this));
}

void SDKTagYResolutionC::GetRatValue(SDKRatC& out, long i) {
  if (FollowsX())
    SDKRequiredTag(GetDriver().GetStartTag(SDKStartTag::XResolution)).GetRat(out, i);
  else
    GetRatRaw(out, i);
}

void SDKTagYResolutionC::SetRatValue(long i, long numerator, long denominator) {
  SDKDriverBaseC& d = GetDriver();
  SetRatRaw(i, numerator, denominator);
  // For a Y that follows, the write goes from Y to X and back to Y, whose second write to X is
  // stopped by the guard. X then resets the area, so this branch does not.
  if (FollowsX())
    SDKRequiredTag(d.GetStartTag(SDKStartTag::XResolution)).SetRat(i, numerator, denominator);
  else
    ResetAreaAfterResolution(d);
}

// ---- Preview ----

const char* SDKTagPreviewSpeedC::GetChoiceText(long k, uint32_t) {
  // Static storage keeps the text alive after the return; the next call on the same thread
  // overwrites it.
  thread_local std::string text;
  return SDKFormatTranslated(GetDriver(), text, k == 0 ? "Normal" : "Fast", {});
}

std::unique_ptr<SDKChoiceBaseC> SDKTagPreviewResolutionC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  // The choice holds a single value, so the setting is decided by the preview speed and the image
  // kind.
  if (!IsFastPreview(d)) return std::make_unique<SDKChoiceOneRatC>(SDKRatC());
  return std::make_unique<SDKChoiceOneRatC>(d.GetCapabilities().previewResolution[d.GetImageKind()]);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagPreviewModeC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  if (!IsFastPreview(d)) return std::make_unique<SDKChoiceOneLongC>(0);
  return std::make_unique<SDKChoiceOneLongC>(d.GetCapabilities().previewMode[d.GetImageKind()]);
}

// ---- Default page size ----

std::unique_ptr<SDKChoiceBaseC> SDKTagDefaultPageSizeC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  if (ConfigListTagBaseC* config = d.GetDeviceListTag()) {
    const std::unique_ptr<SDKChoiceBaseC> devices = config->FreshChoice();
    // A device the list does not hold names no model: the model stays.
    if (devices->GetKind() == SDK_CHOICE_LIST) {
      // FindText gives the model number listed with the device, and 0 is treated as not found.
      const long model = devices->FindText(config->GetAscii(), nullptr);
      if (model != 0) d.SetModelId(model);
    }
  }
  // The list is built again only for another model. The model is recorded first, so a request for
  // this choice during InitPageSizes does not start the build again.
  if (d.GetModelId() != pagesOfModel_) {
    pagesOfModel_ = d.GetModelId();
    d.InitPageSizes();
  }
  SDKCapabilitiesC& caps = d.GetCapabilities();
  char name[kPageNameSize];
  // The current default is passed as the value to use when the settings file has no entry.
  RidevarGetString(GetModuleBaseName().c_str(), kDefaultPageSizeKey, caps.defaultPageSize.Text(), name,
                   kPageNameSize);
  caps.defaultPageSize.text = name;
  return std::make_unique<SDKChoiceListAsciiC>(caps.pageSizeList, caps.defaultPageSize, GetValueLists());
}

void SDKTagDefaultPageSizeC::SetAsciiValue(const char* text) {
  SetAsciiRaw(text);
  // A model id of -1 means that no model is configured; the text is then stored but not written to
  // the file.
  if (GetDriver().GetModelId() != -1) RidevarWriteString(GetModuleBaseName().c_str(), kDefaultPageSizeKey, GetAsciiRaw());
}

// ---- Page size ----

void SDKTagPageSizeC::Init() {
  SDKCheckedTagAsciiC::Init();
  SDKDriverBaseC& d = GetDriver();
  d.InitPageSizes();
  // Reset because Init may run again with another list, and the loop only searches while the index
  // is negative. It stops at the first match.
  customIndex_ = -1;
  const std::vector<SDKAsciiChoiceItemC>& pages = d.GetCapabilities().pageSizeList;
  for (size_t k = 0; k < pages.size() && customIndex_ < 0; ++k)
    if (strcmp(pages[k].Text(), SDK_PAGE_CUSTOM) == 0) customIndex_ = static_cast<long>(k);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagPageSizeC::CreateOwnChoice() {
  const SDKCapabilitiesC& caps = GetDriver().GetCapabilities();
  return std::make_unique<SDKChoiceListAsciiC>(caps.pageSizeList, caps.defaultPageSize, GetValueLists());
}

void SDKTagPageSizeC::SetAsciiValue(const char* text) {
  SetAsciiRaw(text);
  // The reset comes after the store, so area defaults that depend on the page see the new size.
  GetDriver().ResetAreaInchTags();
}

bool SDKTagPageSizeC::IsCustom() { return strcmp(GetAscii(), SDK_PAGE_CUSTOM) == 0; }

void SDKFindPageDimensions(SDKTagBaseC& pageSize, SDKRatC* width, SDKRatC* length) {
  long second = 0;
  // One lookup gives both packed measures: the answer is the width and second receives the length.
  const long first = pageSize.FreshChoice()->FindText(pageSize.GetAscii(), &second);
  if (width) *width = SDKUnpackRatio(first);
  if (length) *length = SDKUnpackRatio(second);
}

void SDKTagPageSizeC::GetPageDimensions(SDKRatC* width, SDKRatC* length, bool useDataOrientation) {
  // Both measures are read even when the caller wants only one, because an exchange needs the
  // pair.
  SDKRatC w;
  SDKRatC l;
  SDKFindPageDimensions(*this, &w, &l);
  SDKDriverBaseC& d = GetDriver();
  SDKTagBaseC* orientation =
      d.GetOptionalTag(useDataOrientation ? SDKOptionalTag::DataOrientation : SDKOptionalTag::ScanOrientation);
  // Even values exchange the sides: with orientation 2, a page of 8.5 by 11 becomes 11 by 8.5,
  // while 1 and 3 leave it. Without the orientation setting nothing is exchanged.
  if (orientation && orientation->GetLong(0) % 2 == 0) std::swap(w, l);
  if (width) *width = w;
  if (length) *length = l;
}
