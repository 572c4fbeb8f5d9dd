// The image-processing manager's work with the component: chains, filters
// and the detections it reports.
#include <cctype>
#include <cstring>

#include "include/filtmini.h"
#include "include/ipmgr.h"
#include "include/sdk.h"

namespace {

constexpr long kDeskewOn = 1;
constexpr long kOverscanMode = 0;
constexpr LONG kBlack = 0x000000;
constexpr LONG kWhite = 0xFFFFFF;

// The deskew filter's direction code of a DeskewDirection value; 0 for none.
LONG DirectionCode(long direction) {
  // The filter numbers the directions differently: 0, 1 and 2 become 2, 1 and 3, and ReadChainBack
  // maps them back. On 0 AddGeometryFilters leaves the filter's own direction untouched.
  switch (direction) {
    case 0:
      return 2;
    case 1:
      return 1;
    case 2:
      return 3;
    default:
      return 0;
  }
}

long Count(IImageFilterChain& chain) {
  LONG count = 0;
  IPCheck(chain.Count(&count), IID_IImageFilterChain);
  return count;
}

// A bridge without an entry drops the message. The const_cast only fits the entry's signature,
// which takes a plain void pointer.
void Send(const LkModuleRecord& bridge, long code, long p1, const void* p2) {
  if (bridge.entry) bridge.entry(bridge.context, code, p1, const_cast<void*>(p2));
}

// The value itself travels in the pointer argument, not an address; Translate casts it back to
// long for this code.
void SendLong(const LkModuleRecord& bridge, uint16_t tag, long value) {
  Send(bridge, ZEF_TAG_SET_LONG, tag, reinterpret_cast<const void*>(value));
}

bool SameIgnoringCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  // The casts matter: std::tolower is undefined for negative values other than EOF, which a plain
  // char above 127 can become.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The result's name; false when it has none.
bool NameOf(IDetectionResult& result, std::string& name) {
  CIPBstrC text;
  // A call that succeeds but leaves a null string also counts as having no name.
  if (FAILED(result.GetName(text.Put())) || text.IsNull()) return false;
  name = text.Text();
  return true;
}

}  // namespace

// Positions in a chain start at 1. Deskew goes to the front and overscan removal directly behind
// it, at 2, or to the front when deskew is off; filters already in the chain come after both.
void CIPManager::AddGeometryFilters(IImageFilterChain& chain) {
  long next = 1;
  if (geometry_.deskew != 0) {
    CIPRef<IDeskewFilter> deskew = IPCreate<IDeskewFilter>(CLSID_DeskewFilter, IID_IDeskewFilter);
    IPCheck(deskew->SetMode(kDeskewOn), IID_IDeskewFilter);
    // Any nonzero fill setting means black and 0 means white; ReadChainBack turns the colour back
    // into 1 or 0.
    IPCheck(deskew->SetFillColor(geometry_.deskewFillColor != 0 ? kBlack : kWhite), IID_IDeskewFilter);
    if (const LONG code = DirectionCode(geometry_.deskewDirection)) IPCheck(deskew->SetDirection(code), IID_IDeskewFilter);
    IPCheck(chain.Insert(deskew.get(), 1), IID_IImageFilterChain);
    next = 2;
  }
  if (geometry_.blackBorderRemoval != 0) {
    CIPRef<IOverscanRemoval> overscan = IPCreate<IOverscanRemoval>(CLSID_OverscanRemoval, IID_IOverscanRemoval);
    // The filter takes 16-bit values, so a setting outside that range does not arrive unchanged.
    IPCheck(overscan->SetColourThreshold(static_cast<SHORT>(geometry_.colourThreshold)), IID_IOverscanRemoval);
    IPCheck(overscan->SetGreyThreshold(static_cast<SHORT>(geometry_.greyThreshold)), IID_IOverscanRemoval);
    IPCheck(overscan->SetColourContrast(static_cast<SHORT>(geometry_.colourContrast)), IID_IOverscanRemoval);
    IPCheck(overscan->SetGreyContrast(static_cast<SHORT>(geometry_.greyContrast)), IID_IOverscanRemoval);
    IPCheck(overscan->SetMode(kOverscanMode), IID_IOverscanRemoval);
    IPCheck(chain.Insert(overscan.get(), next), IID_IImageFilterChain);
  }
}

// Only a refused settings text is tolerated. Errors from creating the chain or from the geometry
// filters go on to the caller.
CIPRef<IImageFilterChain> CIPManager::CreateProcessingChain(bool geometryOnly) {
  CIPRef<IImageFilterChain> chain = IPCreate<IImageFilterChain>(CLSID_ImageFilterChain, IID_IImageFilterChain);
  if (!geometryOnly && ipSettings_) {
    try {
      const CIPBstrC text(ipSettings_->c_str());
      IPCheck(chain->SetSettings(text.Get()), IID_IImageFilterChain);
    } catch (const CIPComponentErrorC&) {
      // A text the component refuses leaves the chain to the geometry filters.
    }
  }
  AddGeometryFilters(*chain.get());
  return chain;
}

// The interface, the filter name and the class are each chosen by the same test for version 2,
// with any other version taking the first kind. The three choices must stay in step, or creating
// or finding the filter fails.
const IID& CIPManager::BarcodeInterface() const {
  return barcodeVersion_ == 2 ? IID_IBarcodeDetection2 : IID_IBarcodeDetection;
}

const char* CIPManager::BarcodeFilterName() const {
  return barcodeVersion_ == 2 ? FILTER_NAME_BARCODE2 : FILTER_NAME_BARCODE;
}

CIPRef<IBarcodeDetection> CIPManager::NewBarcodeFilter() const {
  // The version 2 object is also held as IBarcodeDetection, which requires that its interface
  // extends that one.
  return IPCreate<IBarcodeDetection>(barcodeVersion_ == 2 ? CLSID_BarcodeDetection2 : CLSID_BarcodeDetection,
                                     BarcodeInterface());
}

void CIPManager::AppendWithSettings(IImageFilterChain& chain, IImageFilter& filter, const char* text) {
  const CIPBstrC settings(text);
  IPCheck(filter.SetSettings(settings.Get()), IID_IImageFilter);
  // Count plus 1 is the place behind the last filter, 1 in an empty chain. The settings come
  // first, so a refused text throws before the filter has entered the chain.
  IPCheck(chain.Insert(&filter, Count(chain) + 1), IID_IImageFilterChain);
}

// Each filter has its own try block, so a failure with the bar codes still lets the patch codes
// in. The bar-code filter goes ahead of the patch-code filter.
void CIPManager::AppendDetectionFilters(IImageFilterChain& chain) {
  if (barcodeSettings_) {
    try {
      AppendWithSettings(chain, *NewBarcodeFilter().get(), barcodeSettings_->c_str());
    } catch (const CIPComponentErrorC&) {
      // The chain goes on without the bar-code filter.
    }
  }
  if (patchcodeSettings_) {
    try {
      CIPRef<IPatchcodeDetection> patch = IPCreate<IPatchcodeDetection>(CLSID_PatchcodeDetection, IID_IPatchcodeDetection);
      AppendWithSettings(chain, *patch.get(), patchcodeSettings_->c_str());
    } catch (const CIPComponentErrorC&) {
      // The chain goes on without the patch-code filter.
    }
  }
}

CIPRef<IImageFilterChain> CIPManager::CreateDetectionChain() {
  CIPRef<IImageFilterChain> chain = IPCreate<IImageFilterChain>(CLSID_ImageFilterChain, IID_IImageFilterChain);
  AppendDetectionFilters(*chain.get());
  return chain;
}

// Searches from the end, so the last of several filters with the same name is found. The
// comparison is exact, including case. Without a match the reference is empty and the position 0.
CIPRef<IImageFilter> CIPManager::FindFilter(IImageFilterChain& chain, const char* name, long* position) {
  if (position) *position = 0;
  for (long at = Count(chain); at >= 1; --at) {
    CIPRef<IImageFilter> filter;
    IPCheck(chain.Item(at, filter.put()), IID_IImageFilterChain);
    IPCheckPointer(filter.get(), IID_IImageFilter);
    CIPBstrC filterName;
    IPCheck(filter->GetName(filterName.Put()), IID_IImageFilter);
    if (filterName.IsNull() || filterName.Text() != name) continue;
    if (position) *position = at;
    return filter;
  }
  return {};
}

// Sends each detection over the bridge as tag messages closed by a ready message. A result that
// cannot be fetched is skipped; one not named as a patch code, whatever its case, goes to
// ReportBarcode.
void CIPManager::ReportDetections(IPipeImage& image, const LkModuleRecord& bridge) {
  CIPRef<IDetectionResults> results;
  IPCheck(image.GetDetectionResults(results.put()), IID_IPipeImage);
  IPCheckPointer(results.get(), IID_IDetectionResults);
  LONG count = 0;
  IPCheck(results->Count(&count), IID_IDetectionResults);
  for (LONG i = 1; i <= count; ++i) {
    CIPRef<IDetectionResult> result;
    if (FAILED(results->Item(i, result.put())) || !result) continue;
    std::string name;
    if (!NameOf(*result.get(), name) || !SameIgnoringCase(name, "Patchcode")) {
      ReportBarcode(*result.get(), bridge);
      continue;
    }
    CIPVariantC value, text;
    // The null test lets the first character be read below; an empty string has its terminator
    // there and matches no patch.
    if (FAILED(result->GetValue(value.Put())) ||
        FAILED(VariantChangeType(text.Put(), &value.Get(), 0, VT_BSTR)) || !text.Get().bstrVal)
      continue;
    // A patch code is sent without a position, so the four numbers are set to 0 and cannot keep
    // those of an earlier bar code.
    for (const uint16_t tag : {IP_TAG_CODE_NUMBER1, IP_TAG_CODE_NUMBER2, IP_TAG_CODE_NUMBER4, IP_TAG_CODE_NUMBER3})
      SendLong(bridge, tag, 0);
    static const struct {
      WCHAR first;
      long type;
      const char* name;
    } kPatches[] = {{u'2', 9, "PATCH2"}, {u'3', 10, "PATCH3"}, {u'T', 11, "PATCHT"}};
    // Only the first character decides: a text starting with T sends type 11 and PATCHT. A text
    // starting with 1 matches no row, so only the zeros above go out, with no ready message.
    for (const auto& patch : kPatches) {
      if (text.Get().bstrVal[0] != patch.first) continue;
      SendLong(bridge, IP_TAG_CODE_TYPE, patch.type);
      Send(bridge, ZEF_TAG_SET_ASCII, IP_TAG_CODE_TEXT, patch.name);
      Send(bridge, SDK_MSG_BARDATA_READY, 0, nullptr);
    }
  }
}

// Unlike the patch-code test, the name must match in case too. A result without a name or a
// convertible value is skipped quietly, but from the interface check on a failure throws and also
// ends the report of the results after it.
void CIPManager::ReportBarcode(IDetectionResult& result, const LkModuleRecord& bridge) {
  std::string name;
  if (!NameOf(result, name) || name != "Barcode") return;
  CIPVariantC value, object;
  if (FAILED(result.GetValue(value.Put())) || FAILED(VariantChangeType(object.Put(), &value.Get(), 0, VT_UNKNOWN)))
    return;
  CIPRef<IBarcodeResult> code = IPQuery<IBarcodeResult>(object.Get().punkVal, IID_IBarcodeResult);
  IPCheckPointer(code.get(), IID_IBarcodeResult);
  LONG bits = 0;
  IPCheck(code->GetTypeBits(&bits), IID_IBarcodeResult);
  // The first table row sharing a bit with the result gives the type, so table order decides when
  // several bits are set. Without a matching row no type is sent.
  for (const IPOperationC& row : IPOperationTable)
    if (row.bit & static_cast<uint32_t>(bits)) {
      SendLong(bridge, IP_TAG_CODE_TYPE, static_cast<long>(row.id));
      break;
    }
  CIPBstrC text;
  IPCheck(code->GetText(text.Put()), IID_IBarcodeResult);
  // The text lives only until Send returns, so a receiver that needs it longer must copy it.
  Send(bridge, ZEF_TAG_SET_ASCII, IP_TAG_CODE_TEXT, text.Text().c_str());
  LONG numbers[4] = {0, 0, 0, 0};
  IPCheck(code->GetLeft(&numbers[0]), IID_IBarcodeResult);
  IPCheck(code->GetTop(&numbers[1]), IID_IBarcodeResult);
  IPCheck(code->GetRight(&numbers[2]), IID_IBarcodeResult);
  IPCheck(code->GetBottom(&numbers[3]), IID_IBarcodeResult);
  // Left, top, right and bottom go out as numbers 1 to 4 in that order.
  const uint16_t tags[4] = {IP_TAG_CODE_NUMBER1, IP_TAG_CODE_NUMBER2, IP_TAG_CODE_NUMBER3, IP_TAG_CODE_NUMBER4};
  for (size_t i = 0; i < 4; ++i) SendLong(bridge, tags[i], numbers[i]);
  // Must come last, as it closes the tags sent above for this code.
  Send(bridge, SDK_MSG_BARDATA_READY, 0, nullptr);
}
