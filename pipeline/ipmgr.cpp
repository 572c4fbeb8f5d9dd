// The image-processing manager: settings, enabled bar-code types and the
// window's kit image.
#include "include/ipmgr.h"

#include <algorithm>

#include "framework/sdkdrvr.h"
#include "include/sdk.h"
#include "include/sdkmsg.h"

namespace {

// The operation id lists, whole and limited (up to id 22), each ended by 0.
constexpr size_t kLimitedRows = 12;
// The array has the length of the whole table and starts as zeros, so copying fewer rows than that
// leaves the ending 0 in place.
constexpr auto MakeIdList(size_t rows) {
  std::array<uint32_t, IPOperationTable.size()> ids{};
  for (size_t i = 0; i < rows; ++i) ids[i] = IPOperationTable[i].id;
  return ids;
}
// The last table row is not copied; its slot stays 0 and ends the list.
constexpr auto kAllIds = MakeIdList(IPOperationTable.size() - 1);
constexpr auto kLimitedIds = MakeIdList(kLimitedRows);
// Row 11 must hold id 22 and row 12 id 31, so a row inserted earlier in the table stops the build
// instead of shifting the limited list.
static_assert(kLimitedIds[kLimitedRows - 1] == 22 && IPOperationTable[kLimitedRows].id == 31);

}  // namespace

CIPManager::CIPManager(SDKDriverBaseC& owner) : owner_(owner) { SetServiceState(IP_SERVICE_NONE); }

CIPManager::~CIPManager() = default;

// A limited manager makes neither thread call. The limited flag must not change between a begin
// and its end, or the pair is broken.
void CIPManager::SetServiceState(long state) {
  if (limited_) return;
  if (state == IP_SERVICE_BEGIN || state == IP_SERVICE_BEGIN_PLAIN) LkBeginThreadWork();
  if (state == IP_SERVICE_END) LkEndThreadWork();
}

// Null and empty text both leave the slot empty, so a filled slot holds at least one character and
// users need only test the pointer. The old string is freed before text is read: text must not
// point into it.
void CIPManager::Keep(std::unique_ptr<std::string>& slot, const char* text) {
  slot.reset();
  if (text && *text) slot = std::make_unique<std::string>(text);
}

void CIPManager::SetIPSettings(const char* text) { Keep(ipSettings_, text); }

void CIPManager::SetBarcodeSettings(const char* text) { Keep(barcodeSettings_, text); }

// The component's defaults are fetched only when the text is null or empty and the caller asks for
// them.
void CIPManager::SetPatchcodeSettings(bool fetchDefault, const char* text) {
  Keep(patchcodeSettings_, text);
  if (patchcodeSettings_ || !fetchDefault) return;
  try {
    CIPRef<IImageFilter> filter = IPCreate<IImageFilter>(CLSID_PatchcodeDetection, IID_IImageFilter);
    CIPBstrC defaults;
    IPCheck(filter->GetSettings(defaults.Put()), IID_IImageFilter);
    Keep(patchcodeSettings_, defaults.Text().c_str());
  } catch (const CIPComponentErrorC&) {
    // Without the component there is no default: the text stays none.
  }
}

void CIPManager::SetGeometrySettings(long deskew, long deskewFillColor, long deskewDirection, long blackBorderRemoval,
                                     long colourThreshold, long colourContrast, long greyThreshold,
                                     long greyContrast) {
  geometry_ = {deskew,          deskewFillColor, deskewDirection, blackBorderRemoval,
               colourThreshold, colourContrast,  greyThreshold,   greyContrast};
}

const uint32_t* CIPManager::GetOperationIdList() const { return limited_ ? kLimitedIds.data() : kAllIds.data(); }

// An id that finds the array full is dropped without an error; duplicates are kept.
void CIPManager::AddOperation(uint32_t id) {
  if (operationCount_ < static_cast<long>(operations_.size())) operations_[static_cast<size_t>(operationCount_++)] = id;
}

bool CIPManager::HasOperation(uint32_t id) const {
  return std::find(operations_.begin(), operations_.begin() + operationCount_, id) !=
         operations_.begin() + operationCount_;
}

void CIPManager::SetOperationsFromMask(uint32_t mask) {
  ClearOperations();
  for (const IPOperationC& row : IPOperationTable)
    if (row.bit & mask) AddOperation(row.id);
}

// The ids keep their order, without 0 and 8: {3, 0, 8, 5} becomes {3, 5}.
void CIPManager::ApplyOperationList(const std::vector<long>& ids) {
  constexpr long kNoType = 0, kTypeWithoutBit = 8;
  ClearOperations();
  for (const long id : ids)
    if (id != kNoType && id != kTypeWithoutBit) AddOperation(static_cast<uint32_t>(id));
}

// The reverse of SetOperationsFromMask, except that listed ids whose row has no bit are lost.
uint32_t CIPManager::GetOperationMask() const {
  uint32_t mask = 0;
  for (const IPOperationC& row : IPOperationTable)
    if (row.bit && HasOperation(row.id)) mask |= row.bit;
  return mask;
}

long CIPManager::NewImage() {
  void* image = nullptr;
  const long result = LkCreateImage(&image);
  if (result < 0) return result;
  if (!image) return SDK_ERR_OUT_OF_MEMORY;
  // Replaced only once the kit has delivered, so a failed call leaves the previous image in place.
  image_.reset(image);
  return 0;
}

long CIPManager::SetImageAttribute(long tag, long value) {
  if (image_) LkSetImageAttribute(image_.get(), tag, value);
  return 0;
}

long CIPManager::WriteImageData(const void* bytes, long count) {
  if (image_) LkAppendImageData(image_.get(), bytes, count);
  return 0;
}

long CIPManager::EndImage() {
  if (image_) LkFinishImage(image_.get());
  return 0;
}

// A result of 0 can mean no image, a failed read or a stored 0; callers cannot tell these apart.
long CIPManager::GetImageAttribute(long tag) const {
  long value = 0;
  if (!image_ || LkGetImageAttribute(image_.get(), tag, &value) < 0) return 0;
  return value;
}

void SDKDriverBaseC::CreateIPManager() { ipManager_.reset(SDKNew<CIPManager>(*this)); }

void SDKDriverBaseC::ConfigureIPManager() {
  if (!ipManager_) return;
  const SDKCapabilitiesC& caps = GetCapabilities();
  if (caps.filterFlags != 0 || caps.ipFlags != 0) {
    if (caps.ipLimited == 1) ipManager_->SetLimited(true);
    if (caps.ipFlags != 0) ipManager_->SetBarcodeVersion(caps.ipParameter);
  }
  // Takes bit 1 of the flags: 2 gives 1, 5 gives 0.
  ipManager_->SetExtraFlag(static_cast<uint8_t>((caps.ipFlags >> 1) & 1));
}
