// The filter chain: filters in order, run one after the other on a copy of
// an image.
#include <new>

#include "com/com_base.h"
#include "com/com_ref.h"
#include "com/imaging_classes.h"
#include "com/wide_text.h"

namespace zefwin {

namespace {

// "Name(settings)" of a filter.
HRESULT Describe(IImageFilter& filter, std::string& out) {
  // Both strings start as null because the two frees below run on every path, also when GetName
  // fails and GetSettings is never called; SysFreeString ignores null.
  BSTR name = nullptr, settings = nullptr;
  HRESULT result = filter.GetName(&name);
  if (SUCCEEDED(result)) result = filter.GetSettings(&settings);
  if (SUCCEEDED(result)) out = NarrowText(name) + '(' + NarrowText(settings) + ')';
  SysFreeString(name);
  SysFreeString(settings);
  return result;
}

// A new filter of a "Name(settings)" text.
HRESULT MakeFilter(const std::string& text, ComRef<IImageFilter>& filter) {
  // The name ends at the first '(' and the ')' must be the last character, so settings may hold
  // parentheses of their own. The search comes before back(): a text with a '(' in it is not
  // empty.
  const size_t open = text.find('(');
  if (open == std::string::npos || text.back() != ')') return E_INVALIDARG;
  const CLSID* clsid = FilterClassOfName(text.substr(0, open));
  if (!clsid) return E_INVALIDARG;
  ComRef<IUnknown> made(CreateImagingObject(*clsid));
  if (!made) return REGDB_E_CLASSNOTREG;
  HRESULT result = made->QueryInterface(IID_IImageFilter, reinterpret_cast<void**>(filter.put()));
  if (FAILED(result)) return result;
  // Takes off the name and both parentheses: "Invert()" has 8 characters with the '(' at 6, which
  // leaves 8 - 6 - 2 = 0, an empty settings text.
  BSTR settings = WideBstr(text.substr(open + 1, text.size() - open - 2));
  result = filter->SetSettings(settings);
  SysFreeString(settings);
  return result;
}

class FilterChain final : public ComBase<IImageFilterChain> {
 public:
  HRESULT WINAPI Item(LONG position, IImageFilter** filter) override {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    // Positions count from 1. Zero needs the first test: as a size_t it is not above the size, and
    // position - 1 would then index outside the vector.
    if (position < 1 || size_t(position) > filters_.size()) return DISP_E_BADINDEX;
    // The caller gets the chain's own filter object, not a copy, so settings changed on it also
    // change what Process does.
    ComRef<IImageFilter> found = filters_[size_t(position - 1)];
    *filter = found.detach();
    return S_OK;
  }
  HRESULT WINAPI Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = long(filters_.size());
    return S_OK;
  }
  HRESULT WINAPI Insert(IImageFilter* filter, LONG position) override {
    if (!filter) return E_POINTER;
    // One past the last position appends: with two filters, 3 is accepted and begin() + 2 is
    // end().
    if (position < 1 || size_t(position) > filters_.size() + 1) return DISP_E_BADINDEX;
    // A ComRef made from a raw pointer takes over a reference without adding one, so the chain's
    // own reference is added first; the caller keeps his.
    filter->AddRef();
    filters_.insert(filters_.begin() + (position - 1), ComRef<IImageFilter>(filter));
    return S_OK;
  }
  HRESULT WINAPI Remove(VARIANT position) override {
    // Another integer type is refused rather than converted, since lVal holds the value only under
    // VT_I4.
    if (position.vt != VT_I4) return DISP_E_TYPEMISMATCH;
    if (position.lVal < 1 || size_t(position.lVal) > filters_.size()) return DISP_E_BADINDEX;
    filters_.erase(filters_.begin() + (position.lVal - 1));
    return S_OK;
  }
  HRESULT WINAPI RemoveAll() override {
    filters_.clear();
    return S_OK;
  }
  HRESULT WINAPI GetSettings(BSTR* text) override {
    if (!text) return E_POINTER;
    std::string all;
    for (const ComRef<IImageFilter>& filter : filters_) {
      std::string one;
      const HRESULT result = Describe(*filter.get(), one);
      if (FAILED(result)) return result;
      // Each entry has at least its two parentheses, so the text is empty only before the first
      // one and no '|' comes in front.
      all += (all.empty() ? "" : "|") + one;
    }
    *text = WideBstr(all);
    return *text ? S_OK : E_OUTOFMEMORY;
  }
  // Replaces every filter by those the text lists; on a failure the chain
  // stays as it was.
  HRESULT WINAPI SetSettings(BSTR text) override {
    const std::string all = NarrowText(text);
    // The new filters gather here, so an early return drops these alone and filters_ is not
    // touched until the last entry is made.
    std::vector<ComRef<IImageFilter>> made;
    for (size_t from = 0; from < all.size();) {
      // For "Invert()|Invert()", 17 characters, the entries are 0 to 7 and 9 to 16; from then
      // becomes 18 and ends the loop. An empty text makes no entry and so empties the chain, while
      // an empty entry before a '|' fails in MakeFilter.
      size_t end = all.find('|', from);
      if (end == std::string::npos) end = all.size();
      ComRef<IImageFilter> filter;
      const HRESULT result = MakeFilter(all.substr(from, end - from), filter);
      if (FAILED(result)) return result;
      made.push_back(filter);
      from = end + 1;
    }
    filters_ = std::move(made);
    return S_OK;
  }
  HRESULT WINAPI Process(IPipeImage* image, IPipeImage** result) override {
    if (!image || !result) return E_POINTER;
    *result = nullptr;
    PipeContent* content = nullptr;
    if (FAILED(image->QueryInterface(IID_ZefPipeContent, reinterpret_cast<void**>(&content))))
      return E_INVALIDARG;
    // Raster and detections are copied here, so the filters below never change the image passed
    // in, whichever of them fails.
    Raster raster = content->Image();
    std::vector<Detection> found = content->Found();
    // PipeContent has no Release of its own; the reference QueryInterface added is given back
    // through the COM interface of the same object.
    image->Release();
    // Order matters: each filter works on the raster the one before it left, and found starts with
    // the detections the image already carried.
    for (const ComRef<IImageFilter>& filter : filters_) {
      FilterWork* work = nullptr;
      if (FAILED(filter->QueryInterface(IID_ZefFilterWork, reinterpret_cast<void**>(&work)))) return E_INVALIDARG;
      const HRESULT applied = work->Apply(raster, found);
      filter->Release();
      if (FAILED(applied)) return applied;
    }
    *result = NewPipeImage(std::move(raster), std::move(found));
    return *result ? S_OK : E_OUTOFMEMORY;
  }

 protected:
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown || iid == IID_IImageFilterChain; }

 private:
  std::vector<ComRef<IImageFilter>> filters_;
};

}  // namespace

IUnknown* NewFilterChain() { return new (std::nothrow) FilterChain(); }

}  // namespace zefwin
