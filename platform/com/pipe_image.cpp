// Pipe images, the image source and the detection results.
#include <new>

#include "com/com_base.h"
#include "com/com_ref.h"
#include "com/imaging_classes.h"
#include "com/kit_runtime.h"
#include "com/wide_text.h"

namespace zefwin {

namespace {

// On success the string belongs to the caller, who frees it with SysFreeString.
HRESULT OutText(BSTR* out, const std::string& text) {
  if (!out) return E_POINTER;
  *out = WideBstr(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT OutLong(LONG* out, long value) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// Holds its own copy of the detection, so it stays valid after the result and the image it came
// from are released.
class BarcodeResult final : public ComBase<IBarcodeResult> {
 public:
  explicit BarcodeResult(const Detection& code) : code_(code) {}
  HRESULT WINAPI GetText(BSTR* text) override { return OutText(text, code_.text); }
  HRESULT WINAPI GetTypeBits(LONG* bits) override { return OutLong(bits, code_.typeBits); }
  HRESULT WINAPI GetLeft(LONG* v) override { return OutLong(v, code_.box[0]); }
  HRESULT WINAPI GetTop(LONG* v) override { return OutLong(v, code_.box[1]); }
  HRESULT WINAPI GetRight(LONG* v) override { return OutLong(v, code_.box[2]); }
  HRESULT WINAPI GetBottom(LONG* v) override { return OutLong(v, code_.box[3]); }

 protected:
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown || iid == IID_IBarcodeResult; }

 private:
  Detection code_;
};

// A result: "Barcode" with an IBarcodeResult as its value, or "Patchcode"
// with the patch's text.
class DetectionResult final : public ComBase<IDetectionResult> {
 public:
  explicit DetectionResult(const Detection& code) : code_(code) {}
  HRESULT WINAPI GetName(BSTR* name) override { return OutText(name, code_.barcode ? "Barcode" : "Patchcode"); }
  HRESULT WINAPI GetValue(VARIANT* value) override {
    if (!value) return E_POINTER;
    // VariantInit only marks the variant empty and frees nothing, so the caller must not pass one
    // that still owns a value. It also means a failure below leaves VT_EMPTY.
    VariantInit(value);
    if (!code_.barcode) {
      value->bstrVal = WideBstr(code_.text);
      if (!value->bstrVal) return E_OUTOFMEMORY;
      // The type is set only after the string exists, so a failed allocation never leaves a
      // VT_BSTR with a null string.
      value->vt = VT_BSTR;
      return S_OK;
    }
    auto* result = new (std::nothrow) BarcodeResult(code_);
    if (!result) return E_OUTOFMEMORY;
    // The new object's first reference passes to the variant, and VariantClear gives it back. The
    // caller asks punkVal for IID_IBarcodeResult to read the code.
    value->vt = VT_UNKNOWN;
    value->punkVal = result;
    return S_OK;
  }

 protected:
  // IDetectionResult has no identifier to ask for; callers get the typed pointer from
  // DetectionResults::Item.
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown; }

 private:
  Detection code_;
};

// A list over its own copy of the detections. Item makes a new object on each call, so asking
// twice for one position gives two separate objects.
class DetectionResults final : public ComBase<IDetectionResults> {
 public:
  explicit DetectionResults(std::vector<Detection> found) : found_(std::move(found)) {}
  HRESULT WINAPI Item(LONG position, IDetectionResult** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (position < 1 || size_t(position) > found_.size()) return DISP_E_BADINDEX;
    *result = new (std::nothrow) DetectionResult(found_[size_t(position - 1)]);
    return *result ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT WINAPI Count(LONG* count) override { return OutLong(count, long(found_.size())); }

 protected:
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown || iid == IID_IDetectionResults; }

 private:
  std::vector<Detection> found_;
};

// Raster and detections are fixed at construction; a filter chain puts its outcome in a new pipe
// image instead of changing this one. The kit side, meaning kit_, record_ and image_, stays empty
// until GetModuleRecord is called.
class PipeImage final : public ComBase<IPipeImage>, public PipeContent {
 public:
  PipeImage(Raster raster, std::vector<Detection> found) : raster_(std::move(raster)), found_(std::move(found)) {}

  HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
    // PipeContent is a second base at another address than IPipeImage, so the pointer must be
    // converted here; its user releases it through the image's COM interface.
    if (object && iid == IID_ZefPipeContent) {
      *object = static_cast<PipeContent*>(this);
      AddRef();
      return S_OK;
    }
    return ComBase::QueryInterface(iid, object);
  }
  // The record is made on the first request: a kit image of the raster with a
  // kit source element on it, both given back with the pipe image.
  HRESULT WINAPI GetModuleRecord(void** record) override {
    if (!record) return E_POINTER;
    *record = nullptr;
    // A filled entry marks the record as made, so after a success later calls return the same
    // address without going to the kit again.
    if (!record_.entry) {
      const std::optional<KitRuntime> kit = FindKitRuntime();
      if (!kit) return E_FAIL;
      // The operations are kept because the destructor needs them to give back the module and the
      // image.
      kit_ = *kit;
      image_ = MakeKitImage(kit_, raster_);
      if (!image_) return E_OUTOFMEMORY;
      // The order is fixed: the kit image must exist before the module can be connected to it, and
      // connecting needs the opened record.
      if (kit_.openModule(nullptr, "FROMZEFM", &record_, 0) < 0) return E_FAIL;
      if (kit_.connectModule(&record_, 0, image_) < 0) return E_FAIL;
    }
    *record = &record_;
    return S_OK;
  }
  HRESULT WINAPI GetDetectionResults(IDetectionResults** results) override {
    if (!results) return E_POINTER;
    *results = new (std::nothrow) DetectionResults(found_);
    return *results ? S_OK : E_OUTOFMEMORY;
  }

  const Raster& Image() const override { return raster_; }
  const std::vector<Detection>& Found() const override { return found_; }

 protected:
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown || iid == IID_IPipeImage; }

 private:
  ~PipeImage() override {
    // The module goes first because it is connected to the image. If no record was ever asked for,
    // both tests fail and the null pointers in kit_ are not called.
    if (record_.entry) kit_.closeModule(&record_);
    if (image_) kit_.releaseImage(image_);
  }

  Raster raster_;
  std::vector<Detection> found_;
  KitRuntime kit_{};
  KitRuntime::Record record_{};
  void* image_ = nullptr;
};

// Answers IPipeImage once attached: the pipe image of the kit image it read.
class ImageSource final : public ComBase<IImageSource> {
 public:
  HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
    // The interface comes from the separate pipe image, not from this object. The reference is
    // therefore added to image_, and the pipe image can outlive the source. Before a successful
    // Attach the answer is E_NOINTERFACE with a null pointer.
    if (object && iid == IID_IPipeImage) {
      *object = nullptr;
      if (!image_) return E_NOINTERFACE;
      image_->AddRef();
      *object = image_.get();
      return S_OK;
    }
    return ComBase::QueryInterface(iid, object);
  }
  HRESULT WINAPI Attach(void* kitImage) override {
    if (!kitImage) return E_POINTER;
    const std::optional<KitRuntime> kit = FindKitRuntime();
    if (!kit) return E_FAIL;
    // Everything is built in locals and image_ is replaced last, so a failed Attach keeps the
    // earlier image. A second successful one leaves pipe images already handed out as they were.
    Raster raster;
    const HRESULT read = ReadKitImage(*kit, kitImage, raster);
    if (FAILED(read)) return read;
    // The local takes over the reference from NewPipeImage. The image starts with no detections;
    // those come from filters run later.
    ComRef<IPipeImage> image(NewPipeImage(std::move(raster), {}));
    if (!image) return E_OUTOFMEMORY;
    image_ = image;
    return S_OK;
  }

 protected:
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown || iid == IID_IImageSource; }

 private:
  ComRef<IPipeImage> image_;
};

}  // namespace

// Both arguments come by value and are moved on, so a caller that moves them in, as Process does,
// copies no pixels. Null means the object could not be allocated, which Process and Attach report
// as E_OUTOFMEMORY.
IPipeImage* NewPipeImage(Raster raster, std::vector<Detection> found) {
  return new (std::nothrow) PipeImage(std::move(raster), std::move(found));
}

IUnknown* NewImageSource() { return new (std::nothrow) ImageSource(); }

}  // namespace zefwin
