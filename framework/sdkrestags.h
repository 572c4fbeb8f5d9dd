// The kit's standard settings of the resolution, the preview and the page
// size. The resolutions offer the scanner's set for the current image kind
// and follow each other as the capabilities say; a changed page size (and,
// with "UseOldAffects", a changed resolution) puts the scan area back to
// its defaults; the default page size is kept in the settings file.
#pragma once

#include <cstdint>
#include <memory>

#include "include/sdkchoic.h"
#include "include/sdktags.h"

constexpr uint16_t SDK_TAG_DEFAULT_PAGE_SIZE = 0x602;
// The page size whose width and length the user sets.
constexpr const char* SDK_PAGE_CUSTOM = "Custom";

class SDKTagXResolutionC : public SDKCheckedTagRatC {
 public:
  explicit SDKTagXResolutionC(SDKDriverBaseC& driver) : SDKCheckedTagRatC(driver) {}
  uint16_t GetNumber() override { return 282; }
  const char* GetName() override { return "XResolution"; }
  // Stores the value and writes it to YResolution too; a write that this
  // write leads back here does nothing.
  void SetRatValue(long i, long numerator, long denominator) override;

 protected:
  // -4433 for a capability set of a kind the kit does not know.
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  // Host thread only: set while a write runs.
  bool writing_ = false;
};

// Follows XResolution when the capabilities say so, both ways.
class SDKTagYResolutionC : public SDKCheckedTagRatC {
 public:
  explicit SDKTagYResolutionC(SDKDriverBaseC& driver) : SDKCheckedTagRatC(driver) {}
  uint16_t GetNumber() override { return 283; }
  const char* GetName() override { return "YResolution"; }
  void GetRatValue(SDKRatC& out, long i) override;
  void SetRatValue(long i, long numerator, long denominator) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  bool FollowsX();
};

// The host's preview callback; any value, which defaults leave alone.
class SDKTagPreviewCallbackC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagPreviewCallbackC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 1681; }
  const char* GetName() override { return "PreviewCallback"; }
  bool IsPersistent() override { return false; }
  void SetDefault() override {}
};

// 0 normal, else fast preview; hidden but saved. Its choice comes from the
// driver.
class SDKTagPreviewSpeedC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagPreviewSpeedC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  const char* GetName() override { return "PreviewSpeed"; }
  bool IsPersistent() override { return true; }
  // "Normal" for the first item, "Fast" for any other.
  const char* GetChoiceText(long k, uint32_t mask) override;
};

// The image kind's preview resolution while the preview is fast, else 0.
class SDKTagPreviewResolutionC : public SDKCheckedTagRatC {
 public:
  explicit SDKTagPreviewResolutionC(SDKDriverBaseC& driver) : SDKCheckedTagRatC(driver) {}
  uint16_t GetNumber() override { return 5373; }
  const char* GetName() override { return "PreviewResolution"; }
  bool IsPersistent() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagPreviewModeC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagPreviewModeC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 5411; }
  const char* GetName() override { return "PreviewMode"; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The page size a new driver starts with, kept as "DefaultPageSize" in the
// module's section of the settings file; a configuration setting, ready
// before the start.
class SDKTagDefaultPageSizeC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagDefaultPageSizeC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  uint16_t GetNumber() override { return SDK_TAG_DEFAULT_PAGE_SIZE; }
  const char* GetName() override { return "DefaultPageSize"; }
  bool IsPersistent() override { return false; }
  // Stores the text, and writes it to the settings file once a model is
  // configured.
  void SetAsciiValue(const char* text) override;

 protected:
  // The page list of the configured model, with the settings file's
  // default page.
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  // The model the page list was built for last.
  long pagesOfModel_ = 0;
};

// The page size by name; a write puts the scan area back to its defaults.
// The kit offers the page list with the default page; a driver may offer
// less.
class SDKTagPageSizeC : public SDKCheckedTagAsciiC {
 public:
  explicit SDKTagPageSizeC(SDKDriverBaseC& driver) : SDKCheckedTagAsciiC(driver) {}
  uint16_t GetNumber() override { return 1294; }
  const char* GetName() override { return "PageSize"; }
  // Builds the page list again and finds its custom entry.
  void Init() override;
  void SetAsciiValue(const char* text) override;
  // Whether the page size is the one whose width and length the user sets.
  virtual bool IsCustom();
  // The position of the page list's custom entry; -1 without one.
  long GetCustomIndex() const { return customIndex_; }
  // The current page's width and length in inches, exchanged when the orientation (DataOrientation when asked,
  // else ScanOrientation) turns the page a quarter or three quarters.
  void GetPageDimensions(SDKRatC* width, SDKRatC* length, bool useDataOrientation);

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  long customIndex_ = -1;
};

// A page list measure: the numerator in bits 0-15, the denominator in bits
// 16-31.
SDKRatC SDKUnpackRatio(long packed);
// The width and length in inches of a page-size setting's current page as
// its choice lists them (0 for a page the choice does not offer); either
// may be null.
void SDKFindPageDimensions(SDKTagBaseC& pageSize, SDKRatC* width, SDKRatC* length);
