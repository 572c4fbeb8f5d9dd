// The configuration run of the image-processing manager: its settings
// become a filter chain the user edits, and what the user leaves is read
// back. Host thread.
#include "framework/sdkdrvr.h"
#include "include/ipmgr.h"
#include "win32/resource.h"

namespace {

constexpr long kModeAll = 0;
constexpr long kModeNoDetection = 1;
constexpr long kModeBarcodeOnly = 2;
constexpr long kModeHiddenGeometry = 3;
constexpr long kModeBitonalOnly = 4;
constexpr WORD kUsEnglish = 0x0409;
constexpr const char* kDialogName = "ZEFIPDIALOG";

// The dialog's flags.
constexpr uint32_t kFlagBitonal = 1;
constexpr uint32_t kFlagGeometry = 2;
constexpr uint32_t kFlagDetection = 4;
constexpr uint32_t kFlagGeometryHidden = 8;

// Ends the kit image services of the run on every way out.
class ServiceScope {
 public:
  explicit ServiceScope(CIPManager& manager) : manager_(manager) { manager_.SetServiceState(IP_SERVICE_BEGIN); }
  ~ServiceScope() { manager_.SetServiceState(IP_SERVICE_END); }
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;

 private:
  CIPManager& manager_;
};

// The chain takes a variant, so the position is wrapped as a 32-bit integer. Removing a filter can
// shift the others, so positions found earlier must not be reused.
void Remove(IImageFilterChain& chain, long position) {
  VARIANT at;
  VariantInit(&at);
  at.vt = VT_I4;
  at.lVal = position;
  IPCheck(chain.Remove(at), IID_IImageFilterChain);
}

std::string SettingsOf(IImageFilter& filter) {
  CIPBstrC text;
  IPCheck(filter.GetSettings(text.Put()), IID_IImageFilter);
  return text.Text();
}

// A 16-bit value of the overscan filter, widened with its sign.
template <class Getter>
void ReadShort(IOverscanRemoval& filter, Getter get, long& out) {
  // When the getter fails, out keeps its earlier value.
  SHORT value = 0;
  if (SUCCEEDED((filter.*get)(&value))) out = value;
}

}  // namespace

// Returns 0 after a run over the whole chain and 1 after the bar-code-only run; failures leave as
// exceptions.
long CIPManager::Execute(long mode, HWND parent) {
  // Declared first so that it is destroyed last, after the chain's references are released and the
  // services have ended.
  const CIPComScopeC com;
  const bool bitonal = owner_.IsImageType(SDK_KIND_BITONAL);
  const bool detectionOffered =
      mode != kModeNoDetection && mode != kModeBitonalOnly && (bitonal || owner_.IsFilterAvailable2());
  const ServiceScope services(*this);
  if (mode == kModeBarcodeOnly) return ConfigureBarcodeOnly();

  CIPRef<IImageFilterChain> chain = IPCreate<IImageFilterChain>(CLSID_ImageFilterChain, IID_IImageFilterChain);
  if (ipSettings_ && bitonal) {
    try {
      const CIPBstrC text(ipSettings_->c_str());
      IPCheck(chain->SetSettings(text.Get()), IID_IImageFilterChain);
    } catch (const CIPComponentErrorC&) {
      // The chain starts empty when the component refuses the text.
    }
  }
  // Detection filters are appended, then the geometry filters are inserted at the front. With
  // everything on, the order is deskew, overscan removal, the filters of the settings text, bar
  // code, patch code.
  if (detectionOffered) AppendDetectionFilters(*chain.get());
  if (mode == kModeAll && owner_.IsFilterAvailable3()) AddGeometryFilters(*chain.get());

  // Checked before the dialog runs, so a module without the template reports an unsupported
  // function.
  if (!FindResourceExA(SDKDriverBaseC::GetInstance(), RT_DIALOG, kDialogName, kUsEnglish))
    SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // A bitonal run in mode 0 gives 1 + 4 = 5; in mode 4, where detection is not offered, it gives 1
  // + 8 = 9.
  uint32_t flags = 0;
  if (bitonal) flags |= kFlagBitonal;
  if (!bitonal && owner_.IsFilterAvailable3()) flags |= kFlagGeometry;
  if (detectionOffered) flags |= kFlagDetection;
  if (mode == kModeHiddenGeometry || mode == kModeBitonalOnly) flags |= kFlagGeometryHidden;
  // The dialog edits the chain in place; its answer does not matter: an
  // error inside it was shown there and leaves the chain as after Cancel.
  owner_.RunIPDialog(*chain.get(), parent, barcodeVersion_, flags, extraFlag_);
  ReadChainBack(*chain.get(), mode);
  return 0;
}

// Configures a single filter without a chain. The answer is not examined: the filter's state is
// read back in either case.
long CIPManager::ConfigureBarcodeOnly() {
  CIPRef<IBarcodeDetection> barcode = NewBarcodeFilter();
  if (barcodeSettings_) {
    const CIPBstrC text(barcodeSettings_->c_str());
    IPCheck(barcode->SetSettings(text.Get()), BarcodeInterface());
  }
  CIPRef<IFilterConfigurator> configurator =
      IPCreate<IFilterConfigurator>(CLSID_FilterConfigurator, IID_IFilterConfigurator);
  LONG answer = 0;
  IPCheck(configurator->Configure(barcode.get(), static_cast<SHORT>(extraFlag_), &answer), IID_IFilterConfigurator);
  TakeBarcodeFilter(*barcode.get());
  return 1;
}

// The type mask decides: it replaces the operation list, and a mask of 0 also clears the stored
// text, so no bar-code filter is built later. The temporary string lives until SetBarcodeSettings
// has copied it.
void CIPManager::TakeBarcodeFilter(IBarcodeDetection& barcode) {
  LONG mask = 0;
  IPCheck(barcode.GetTypeMask(&mask), BarcodeInterface());
  SetOperationsFromMask(static_cast<uint32_t>(mask));
  SetBarcodeSettings(mask != 0 ? SettingsOf(barcode).c_str() : nullptr);
}

// Takes each known filter out of the chain after reading it, so that what remains at the end is
// exactly what the general settings text must describe. Storing that text before the removals
// would make the next run add those filters twice.
void CIPManager::ReadChainBack(IImageFilterChain& chain, long mode) {
  // In the other modes a missing detection filter leaves its stored text as it was.
  const bool clearsMissing = mode == kModeAll || mode == kModeHiddenGeometry;
  long position = 0;

  if (CIPRef<IImageFilter> found = FindFilter(chain, BarcodeFilterName(), &position)) {
    // The found filter is held only as a general image filter. Its settings are copied into a new
    // bar-code filter, whose type mask can be read.
    CIPRef<IBarcodeDetection> barcode = NewBarcodeFilter();
    const CIPBstrC text(SettingsOf(*found.get()).c_str());
    IPCheck(barcode->SetSettings(text.Get()), BarcodeInterface());
    TakeBarcodeFilter(*barcode.get());
    Remove(chain, position);
  } else if (clearsMissing) {
    SetBarcodeSettings(nullptr);
  }

  if (CIPRef<IImageFilter> found = FindFilter(chain, FILTER_NAME_PATCHCODE, &position)) {
    // If the filter's settings text is empty, the true argument fetches the component's default
    // instead.
    SetPatchcodeSettings(true, SettingsOf(*found.get()).c_str());
    Remove(chain, position);
  } else if (clearsMissing) {
    SetPatchcodeSettings(false, nullptr);
  }

  // The switches start from off and are set again only for filters still in the chain. The
  // thresholds and contrasts are not reset, so they survive when overscan removal is absent.
  geometry_.deskew = geometry_.deskewFillColor = geometry_.deskewDirection = geometry_.blackBorderRemoval = 0;
  if (CIPRef<IImageFilter> found = FindFilter(chain, FILTER_NAME_OVERSCAN, &position)) {
    geometry_.blackBorderRemoval = 1;
    if (CIPRef<IOverscanRemoval> overscan = IPQuery<IOverscanRemoval>(found.get(), IID_IOverscanRemoval)) {
      ReadShort(*overscan.get(), &IOverscanRemoval::GetColourThreshold, geometry_.colourThreshold);
      ReadShort(*overscan.get(), &IOverscanRemoval::GetColourContrast, geometry_.colourContrast);
      ReadShort(*overscan.get(), &IOverscanRemoval::GetGreyThreshold, geometry_.greyThreshold);
      ReadShort(*overscan.get(), &IOverscanRemoval::GetGreyContrast, geometry_.greyContrast);
    }
    Remove(chain, position);
  }
  if (CIPRef<IImageFilter> found = FindFilter(chain, FILTER_NAME_DESKEW, &position)) {
    geometry_.deskew = 1;
    CIPRef<IDeskewFilter> deskew = IPQuery<IDeskewFilter>(found.get(), IID_IDeskewFilter);
    IPCheckPointer(deskew.get(), IID_IDeskewFilter);
    LONG fill = 0, direction = 0;
    IPCheck(deskew->GetFillColor(&fill), IID_IDeskewFilter);
    IPCheck(deskew->GetDirection(&direction), IID_IDeskewFilter);
    // The reverse of AddGeometryFilters: black (0) gives 1 and any other colour 0. Direction code
    // 1 gives 1, 3 gives 2, and 2 or an unknown code gives 0.
    geometry_.deskewFillColor = fill == 0 ? 1 : 0;
    geometry_.deskewDirection = direction == 1 ? 1 : direction == 3 ? 2 : 0;
    Remove(chain, position);
  }

  LONG count = 0;
  IPCheck(chain.Count(&count), IID_IImageFilterChain);
  // An empty chain is stored as no text at all, so later runs skip the settings step.
  if (count == 0) {
    SetIPSettings(nullptr);
    return;
  }
  CIPBstrC text;
  IPCheck(chain.GetSettings(text.Put()), IID_IImageFilterChain);
  SetIPSettings(text.Text().c_str());
}
