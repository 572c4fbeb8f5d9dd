// The image-processing manager: the driver's image-processing settings
// (the settings texts of the filter chain, the bar-code and the patch-code
// detection, the deskew and black overscan values, the enabled bar-code
// types), the one place that talks to the outside image-processing
// component, and the kit image that collects one window for it.
//
// Nothing locks the manager: the host thread changes its settings (filter
// tags, configuration run) and the image stage reads them only while it
// prepares a run; afterwards the stage uses only the kit image. Component
// objects are made and used on the calling thread, which must have COM
// initialised.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "include/ipcomp.h"
#include "kit/lk1.h"
#include "win32/types.h"

class SDKDriverBaseC;

// The bar-code type ids of the driver's tags and the type bits of the
// component's bar-code filters, in table order; the row with bit 0 has none.
struct IPOperationC {
  uint32_t id;
  uint32_t bit;
};
constexpr std::array<IPOperationC, 22> IPOperationTable{{
    {1, 0x00000020},  {2, 0x00000100},  {3, 0x00000002},  {4, 0x00000001},  {8, 0},
    {12, 0x00000008}, {13, 0x00000080}, {14, 0x00000040}, {15, 0x00000004}, {18, 0x00000010},
    {21, 0x00000200}, {22, 0x00000400}, {31, 0x00000800}, {33, 0x00400000}, {17, 0x00800000},
    {6, 0x01000000},  {34, 0x02000000}, {35, 0x04000000}, {5, 0x08000000},  {36, 0x10000000},
    {32, 0x20000000}, {0, 0},
}};

// Tags by which the detections reach the pipeline.
constexpr uint16_t IP_TAG_CODE_TYPE = 1730;
constexpr uint16_t IP_TAG_CODE_NUMBER1 = 1731;
constexpr uint16_t IP_TAG_CODE_NUMBER2 = 1732;
constexpr uint16_t IP_TAG_CODE_NUMBER3 = 1733;
constexpr uint16_t IP_TAG_CODE_NUMBER4 = 1734;
constexpr uint16_t IP_TAG_CODE_TEXT = 1735;

// The manager's service states.
constexpr long IP_SERVICE_NONE = 0;
constexpr long IP_SERVICE_BEGIN = 1;
constexpr long IP_SERVICE_END = 2;
constexpr long IP_SERVICE_BEGIN_PLAIN = 3;

// The deskew and black overscan values, in the order they are set.
struct IPGeometryC {
  long deskew = 0;          // 0 off
  long deskewFillColor = 0;  // 0 white, else black
  long deskewDirection = 0;  // 0, 1 or 2
  long blackBorderRemoval = 0;
  long colourThreshold = 0;
  long colourContrast = 0;
  long greyThreshold = 0;
  long greyContrast = 0;
};

class CIPManager {
 public:
  explicit CIPManager(SDKDriverBaseC& owner);
  virtual ~CIPManager();
  CIPManager(const CIPManager&) = delete;
  CIPManager& operator=(const CIPManager&) = delete;

  // 1 and 3 begin the calling thread's use of the kit's image services, 2
  // ends it, 0 does nothing; a limited manager does neither.
  virtual void SetServiceState(long state);

  // ---- Settings ----
  // Each keeps a copy of a non-empty text, else none.
  void SetIPSettings(const char* text);
  void SetBarcodeSettings(const char* text);
  // With an empty or null text and fetchDefault, the default settings text
  // of a new patch-code filter (none when it cannot be made).
  void SetPatchcodeSettings(bool fetchDefault, const char* text);
  // The stored text, or null for none.
  const char* GetIPSettings() const { return Text(ipSettings_); }
  const char* GetBarcodeSettings() const { return Text(barcodeSettings_); }
  const char* GetPatchcodeSettings() const { return Text(patchcodeSettings_); }
  void SetGeometrySettings(long deskew, long deskewFillColor, long deskewDirection, long blackBorderRemoval,
                           long colourThreshold, long colourContrast, long greyThreshold, long greyContrast);
  const IPGeometryC& GetGeometrySettings() const { return geometry_; }
  void SetLimited(bool limited) { limited_ = limited; }
  bool IsLimited() const { return limited_; }
  void SetBarcodeVersion(long version) { barcodeVersion_ = version; }
  long GetBarcodeVersion() const { return barcodeVersion_; }
  void SetExtraFlag(uint8_t flag) { extraFlag_ = flag; }
  uint8_t GetExtraFlag() const { return extraFlag_; }

  // ---- Enabled bar-code types ----
  // The type ids of IPOperationTable in table order, ended by 0; a limited
  // manager's list stops before id 31. One list for the whole process.
  const uint32_t* GetOperationIdList() const;
  void ClearOperations() { operationCount_ = 0; }
  // Appends; at most 32 ids, further ones are ignored.
  void AddOperation(uint32_t id);
  bool HasOperation(uint32_t id) const;
  long GetOperationCount() const { return operationCount_; }
  // Every id whose bit is in the mask, in table order.
  void SetOperationsFromMask(uint32_t mask);
  // The values of the driver's bar-code type list, in order, leaving out 0
  // (no type) and 8 (the type without a bit).
  void ApplyOperationList(const std::vector<long>& ids);
  uint32_t GetOperationMask() const;

  // ---- The kit image of the current window ----
  // A new image in place of the one held: 0, or the kit's negative code.
  long NewImage();
  long SetImageAttribute(long tag, long value);
  long WriteImageData(const void* bytes, long count);
  // The data is complete.
  long EndImage();
  // The attribute's value; 0 when the image has none (or there is no image).
  long GetImageAttribute(long tag) const;
  void* GetImage() const { return image_.get(); }
  void ReleaseImage() { image_.reset(); }

  // ---- Component work (component errors raise CIPComponentErrorC) ----
  // A filter chain: the geometry filters, then (unless geometryOnly) the
  // filters of the filter-chain text; a text the component refuses is left
  // out.
  CIPRef<IImageFilterChain> CreateProcessingChain(bool geometryOnly);
  // The bar-code filter of the manager's version and the patch-code filter,
  // each when its settings text is stored; a filter the component refuses
  // is left out.
  CIPRef<IImageFilterChain> CreateDetectionChain();
  // Deskew at position 1, then black overscan removal, as they are on.
  void AddGeometryFilters(IImageFilterChain& chain);
  // The last filter of the name (exact) and its 1-based position; none and 0.
  CIPRef<IImageFilter> FindFilter(IImageFilterChain& chain, const char* name, long* position);
  // Each result of the image as tags and a bar-code-data-ready message
  // through the bridge.
  void ReportDetections(IPipeImage& image, const LkModuleRecord& bridge);
  void ReportBarcode(IDetectionResult& result, const LkModuleRecord& bridge);

  // The configuration run: 0 after the dialog, 1 after the bar-code
  // configuration of mode 2.
  long Execute(long mode, HWND parent);

 private:
  struct ImageRelease {
    void operator()(void* image) const { LkReleaseImage(image); }
  };
  static const char* Text(const std::unique_ptr<std::string>& text) { return text ? text->c_str() : nullptr; }
  static void Keep(std::unique_ptr<std::string>& slot, const char* text);
  // The bar-code filter of the manager's version.
  CIPRef<IBarcodeDetection> NewBarcodeFilter() const;
  const IID& BarcodeInterface() const;
  const char* BarcodeFilterName() const;
  // Sets a filter's settings text and appends it to the chain.
  static void AppendWithSettings(IImageFilterChain& chain, IImageFilter& filter, const char* text);
  // The detection filters of the stored texts, each left out on a
  // component error.
  void AppendDetectionFilters(IImageFilterChain& chain);
  // The configuration run's steps (ipmgrexec.cpp).
  long ConfigureBarcodeOnly();
  // The enabled types and the bar-code settings from a configured filter.
  void TakeBarcodeFilter(IBarcodeDetection& barcode);
  void ReadChainBack(IImageFilterChain& chain, long mode);

  SDKDriverBaseC& owner_;
  std::unique_ptr<void, ImageRelease> image_;
  bool limited_ = false;
  long barcodeVersion_ = 1;
  uint8_t extraFlag_ = 0;
  std::unique_ptr<std::string> ipSettings_;
  std::unique_ptr<std::string> barcodeSettings_;
  std::unique_ptr<std::string> patchcodeSettings_;
  IPGeometryC geometry_;
  std::array<uint32_t, 32> operations_{};
  long operationCount_ = 0;
};
