// The driver object: one per open instance, created by the device driver's
// factory when the host opens the driver and destroyed when it closes it.
// It owns the tag registry, the module chain records, the capability fields
// and the state that the dispatcher and the tags read; the device driver
// derives from it. Its transport is its SDKDevC part, a virtual base that
// every transport layered into the device driver shares.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/sdkcaps.h"
#include "framework/sdkinisect.h"
#include "framework/sdktext.h"
#include "include/sdk.h"
#include "include/sdkdefv.h"
#include "include/sdkdev.h"
#include "include/sdktags.h"
#include "include/sdktype.h"
#include "pipeline/sdkscanstate.h"

// One entry of the tag registry. The number is 0 (hidden from the host)
// until the driver's life cycle gives the entry its tag's own number.
struct SDKTagEntry {
  SDKTagBaseC* tag;
  uint16_t number;
};

// One host message as ZefMain receives it. Tag and choice messages carry the
// tag number in the low half of p1 and an index, size or operation in the
// high half.
struct SDKHostMessage {
  SDKInstanceBlock* block;
  long code;
  long p1;
  void* p2;

  uint16_t Code() const { return static_cast<uint16_t>(code & 0xFFFF); }
  uint16_t Lo() const { return static_cast<uint16_t>(p1 & 0xFFFF); }
  uint16_t Hi() const { return static_cast<uint16_t>((static_cast<uint32_t>(p1) >> 16) & 0xFFFF); }
};

// The chain levels: one record per level names the next module.
constexpr long SDK_LEVEL_DRIVER = 0;
constexpr long SDK_LEVEL_COUNT = 4;
constexpr long SDK_LEVEL_DEEPEST = SDK_LEVEL_COUNT - 1;  // the zone level

class ConfigListTagBaseC;
struct SDKOpenFileRequestC;
struct SDKModelessDialogRecord;
class SDKModelessDlgParamsC;
class SDKResourceGuardC;

// The page-list buffer of GetDialogPages.
constexpr size_t SDK_DIALOG_PAGES_SIZE = 8192;

// The sides of a docked panel, and its bar.
constexpr uint32_t SDK_PANEL_TOP = 0;
constexpr uint32_t SDK_PANEL_LEFT = 1;
constexpr uint32_t SDK_PANEL_RIGHT = 2;
constexpr uint32_t SDK_PANEL_BOTTOM = 3;
constexpr uint32_t SDK_PANEL_SIDE_MASK = 0x3;
constexpr uint32_t SDK_PANEL_HAS_BAR = 0x400;

// A panel that the next settings sheet docks beside its pages.
struct SDKPanelC {
  uint32_t id;
  std::string name;     // the panel's dialog template
  std::string caption;  // empty: no group box
  uint32_t flags;
  bool operator==(const SDKPanelC&) const = default;
};

class CIPManager;
struct IImageFilterChain;
class SDKImageStageLinkC;

// The tags that the start looks up once the other tags are numbered: by
// host number up to Contrast, by name from Window on. A driver that lacks
// one of them does not start (-4502).
enum class SDKStartTag : uint8_t {
  SamplesPerPixel,
  BitsPerSample,
  Compression,
  PhotoMetric,
  XResolution,
  YResolution,
  PageSize,
  XPosition,
  YPosition,
  ImageWidth,
  ImageLength,
  Brightness,
  Contrast,
  Window,
  Mode,
  Units,
  XPositionInch,
  YPositionInch,
  ImageWidthInch,
  ImageLengthInch,
  BrightnessAuto,
  BrightnessManual,
  ContrastAuto,
  ContrastManual,
  Count,
};

// Settings of the scan settings' rules that a driver may lack: looked up at
// the start after the start's own, each null when the driver lacks it. By
// name up to Deskew, by host number from ScanType on.
enum class SDKOptionalTag : uint8_t {
  SubWindow,
  WindowCountFront,
  WindowCountBack,
  SubWindowCount,
  SnapCoords,
  PreviewSpeed,
  CustomPageSizeWidthInch,
  CustomPageSizeLengthInch,
  BarcodeEnabled,
  PatchcodeEnabled,
  BlackBorderRemoval,
  Deskew,
  ScanType,
  ScanOrientation,
  DataOrientation,
  FilterEnabled,
  PaletteKind,
  PaletteSource,
  ModeMask,
  UseOldAffects,
  Count,
};

class SDKDriverBaseC : public virtual SDKDevC {
 public:
  SDKDriverBaseC();
  virtual ~SDKDriverBaseC();
  SDKDriverBaseC(const SDKDriverBaseC&) = delete;
  SDKDriverBaseC& operator=(const SDKDriverBaseC&) = delete;

  // ---- Host messages (sdkdisp.cpp) ----
  // Every host message passes here: the host's state word is applied, the
  // code decoded and handled or passed on, and a raised error code turned
  // into the host's status. Nothing else escapes to the host.
  virtual long Dispatch(SDKInstanceBlock* block, long code, long p1, void* p2);
  // A raised error code as the host's status: a plain code (high half
  // 0xFFFF) moves into the high half with the module id in the low half;
  // a status that already carries a module id passes unchanged.
  long ErrorStatus(long code) const;
  uint16_t GetModuleId() const { return moduleId_; }
  DWORD GetMessageTime() const { return messageTime_; }
  SDKInstanceBlock* GetInstanceBlock() const { return block_; }
  void SetInstanceBlock(SDKInstanceBlock* block) { block_ = block; }

  // ---- Module chain (sdkchain.cpp) ----
  // ZEF_DRV_SETNEXT: the next module of the current level; null clears the
  // record's route and context and keeps its host words.
  void SetChainRecord(const SDKChainRecord* record);
  // Message 0x112: the current level's record.
  void GetChainRecord(SDKChainRecord* record) const;
  // Sends a message through the current level's record: 0 when the record
  // has no context or no route.
  long SendToNext(long code, long p1, void* p2);
  // ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE: gives the host this
  // module's own record through `record` and sends this instance the
  // matching S-message through it; when that succeeds and the current level
  // has a next module, the N-message goes on to it with the record of the
  // next level to fill, and the level goes one deeper when it accepts. A
  // negative answer of either is the answer. A next module at the zone level
  // has no deeper record: the message is refused with -4501 and the level
  // stays.
  long OnNewLevel(SDKInstanceBlock* block, long code, long p1, SDKChainRecord* record);
  // ZEF_DRV_ESTACK, ZEF_DRV_EPAGE, ZEF_DRV_EZONE: passes the message to the
  // current level's next module (its answer is not used), forgets that
  // module unless the level is the driver's, and goes one level back.
  long OnEndLevel(SDKInstanceBlock* block, long code, long p1, void* p2);
  // ZEF_DRV_NDATA: the next module first; unless it fails, ZEF_DRV_SDATA
  // through this module's own dispatcher.
  long OnNewData(SDKInstanceBlock* block, long code, long p1, void* p2);
  long GetLevel() const { return level_; }

  // ---- Tag registry (sdktagreg.cpp) ----
  // Appends {tag, 0}; called by every tag's constructor.
  void AddTag(SDKTagBaseC* tag);
  // By host number: -4502 or null when no entry carries it (a hidden tag
  // carries 0, so it is never found by its own number).
  SDKTagBaseC* GetTag(uint16_t number);
  SDKTagBaseC* FindTag(uint16_t number) const;
  // By name under ASCII case folding: -4502 or null when no tag has it.
  SDKTagBaseC* GetTagByName(const char* name) const;
  SDKTagBaseC* FindTagByName(const char* name) const;
  // The numbered entries, as the host enumerates them: how many, and the
  // number of the i-th in registry order (-4501 past the last).
  long CountNumberedTags() const;
  uint16_t GetNumberedTag(long i) const;

  // ---- Values of every tag (sdktagreg.cpp) ----
  void SnapshotAllTags();
  void DropAllTagSnapshots();
  void SuspendTagCache();
  void ResumeTagCache();
  bool IsTagCacheOn() const { return tagCacheOn_; }

  // ---- Modes that the tags read ----
  // While set every tag behaves as enabled (defaults, saving, restoring).
  bool IsAllValuesMode() const { return allValues_; }
  void SetAllValuesMode(bool on) { allValues_ = on; }
  bool IsScanning() const { return scanning_; }
  void SetScanning(bool on) { scanning_ = on; }
  // The one scan-side thread: while the driver is scanning it reads and
  // writes every tag's snapshot. Called from every thread.
  bool IsScanThreadCurrent() const { return scanThread_.load() == std::this_thread::get_id(); }
  void SetScanThread(std::thread::id id) { scanThread_ = id; }
  // The "Window" tag, looked up at the driver start; null before.
  SDKTagBaseC* GetWindowTag() const { return windowTag_; }

  // ---- Tag host messages (sdktagmsg.cpp) ----
  // Gets fail with -4502 for a number that names no tag; sets of such a
  // number store nothing. Tag number 0 means every tag where a message gives
  // it that meaning, and no tag elsewhere.
  long GetLong(uint16_t lo, uint16_t index);
  SDKRatC GetRational(uint16_t lo, uint16_t index);
  long GetLength(uint16_t lo);
  uint16_t GetType(uint16_t lo);
  long GetLongDef(uint16_t lo, uint16_t k);
  SDKRatC GetRationalDef(uint16_t lo, uint16_t k);
  void SetLong(uint16_t lo, uint16_t index, long value);
  // The pair {numerator, denominator} is made a normalised rational.
  void SetRational(uint16_t lo, uint16_t index, const long* pair);
  void SetLength(uint16_t lo, long count);
  virtual void SetDefault(uint16_t lo);
  void SaveValue(uint16_t lo);
  void RestoreValue(uint16_t lo);
  void FlushValue(uint16_t lo);
  // "Window" to the first back window and to the first front window.
  void SelectFirstBackWindow();
  void SelectFirstFrontWindow();
  // The value text (its index 0) into the host's buffer of `size` bytes.
  void GetAscii(uint16_t lo, uint16_t size, char* buffer);
  long GetTagExtraInfo(uint16_t lo);
  // The value from its text; a null text reads as "".
  void SetAscii(uint16_t lo, const char* text);
  // The default's count, or for a text tag its text's length + 1: the list
  // item whose text is the default's (letter case aside) is shown.
  long GetLengthDef(uint16_t lo);
  // The default text into the host's buffer of `size` bytes: the list item
  // whose text is exactly the default's is shown.
  void GetAsciiDef(uint16_t lo, uint16_t size, char* buffer);
  // The image tags that depend on a tag, counted from 1; 0 for a tag
  // without any.
  static uint16_t GetDependentTagCount(uint16_t lo);
  static uint16_t GetDependentTag(uint16_t lo, uint16_t index);

  // ---- Choice host messages (sdktagmsg.cpp) ----
  // Each builds the tag's present choice for the one question; an item
  // index outside the items fails with -4501.
  // The item count, at most 0xFFFF.
  uint16_t ChoiceGetCount(uint16_t lo);
  long ChoiceGetFlags(uint16_t lo);
  long ChoiceGetLong(uint16_t lo, uint16_t item);
  SDKRatC ChoiceGetRational(uint16_t lo, uint16_t item);
  // The item's text as the host receives it: at most SDK_SCRATCH_SIZE - 1
  // characters, valid until the next text operation.
  std::string_view ChoiceGetAscii(uint16_t lo, uint16_t item);
  uint16_t ChoiceGetAsciiLength(uint16_t lo, uint16_t item);
  // A value-list operation (SDK_LIST_*) on a tag of the message's type; a
  // tag of another type and an unknown operation are left alone.
  void ModifyLongChoice(uint16_t lo, uint16_t operation, long value);
  void ModifyRationalChoice(uint16_t lo, uint16_t operation, const long* pair);
  void ModifyAsciiChoice(uint16_t lo, uint16_t operation, const SDKAsciiChoiceRecord* item);

  // ---- Error texts (sdkerror.cpp) ----
  // ZEF_DRV_GET_STRING: the text of a status into the host's buffer, of at
  // most SDK_ERROR_STRING_SIZE bytes; a foreign module's status is first
  // asked down the chain. Always answers true; with no text anywhere the
  // buffer is left as it was.
  bool GetErrorString(long status, char* buffer);
  virtual int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);
  // The size a host buffer for extended errors must have.
  virtual long GetExtendedErrorLength();
  // A longer, situation-specific text of a plain code: 0 with the text in
  // the buffer, or -4403 with the buffer emptied when there is none.
  virtual long GetExtendedError(long code, char* buffer);
  // ZEF_DRV_GET_EXTENDED_ERROR: the driver's extended text, or else the
  // ZEF_DRV_GET_STRING text. Answers 0.
  long OnGetExtendedError(long status, char* buffer);
  // The settings file section of the selected scanner: the module base
  // name, "-" and the text of the "ScannerID" setting.
  std::string GetSettingsSection() const;

  // ---- Dialog runners (bodies in ui/) ----
  virtual long RunSettingsDialog(long p1, void* p2);
  virtual long RunMoreDialog(long p1);
  virtual void RunAboutDialog(long p1);
  virtual void RunAreaDialog(long p1, void* p2);
  virtual long RunExtendedDialog(long p1, void* p2);
  virtual long RunWiaDialog(long p1, void* p2);
  // ZEF_DRV_CONFIGURE and the one retry of the device opening: the device
  // list is built anew for the dialog "CONFIGUREDIALOG", whose choice the
  // device-list setting then applies. Answers 0 when the user confirmed,
  // else the dialog's end code.
  virtual long RunConfigureDialog(HWND owner);
  // Runs the modal dialog named by the text (its model's template first,
  // "NAME_<model id>", then the plain one) with the tag values saved before
  // and kept after OK or put back after Cancel; 0 after OK, -4526 (0
  // without flag 0x04) after Cancel, another code when it could not run.
  // Sheets (flag 0x80) are not served yet: -4501.
  virtual long RunDialog(HWND owner, const char* dialog, uint32_t flags);
  // Creates the modeless dialog named by the text; its window goes into
  // the record's first word (null when there is no such template) and its
  // end hooks run when it closes. Answers 0; sheets are refused (-4501).
  long RunModelessDialog(HWND owner, const char* dialog, SDKModelessDialogRecord* record, uint32_t flags);
  // Calls the dialog's "_exitcancel" hook with no window.
  void CallExitCancelHook(const char* dialog);
  // The end of a modeless dialog: its window tags put back, its snapshot of
  // every tag put back (restore) or discarded, its resource guard let go,
  // its exitcancel hook called.
  void EndDialogValues(SDKModelessDlgParamsC& params, bool restore);
  // A modeless dialog's window is gone: its record, the driver and the
  // nesting it added forget it.
  void ForgetModelessWindow(SDKModelessDlgParamsC& params, HWND window);
  // The window of the running dialog, the owner of error boxes; null when
  // no dialog runs.
  HWND GetDialogWindow() const { return dialogWindow_; }
  void SetDialogWindow(HWND window) { dialogWindow_ = window; }
  // The flags of the dialog request that ran last (kept after it ended).
  uint32_t GetDialogFlags() const { return dialogFlags_; }
  // How many of this driver's dialogs are open now.
  long GetDialogNesting() const { return dialogNesting_; }
  // Set while the settings, more or area dialog runs.
  bool IsDialogRunning() const { return dialogRunning_; }
  // Set while a dialog runs as a transaction over the preset folder.
  bool IsPresetTransaction() const { return presetTransaction_; }
  // Set once "ABOUTDIALOG" opened with Shift and Ctrl held: controls then
  // show tag names and numbers. Never cleared.
  bool IsDeveloperDisplay() const { return developerDisplay_; }
  // The network manager (transport/sdknetmgr.cpp): the sheet of
  // GetNetworkPages' pages, titled for the module unless the pages name a
  // title after a ",", run through RunDialog with the request's flags and
  // those of a sheet that saves no settings around it. RunDialog's answer;
  // -4433 without pages.
  virtual long RunNetworkManager(HWND owner, uint32_t flags);
  // The manager's pages joined by "|": "PPG_SCANNETWORK|PPG_SCANLOCAL".
  virtual const char* GetNetworkPages();
  // After settings changed, brings what the open dialogs show up to date
  // (ui/sdkrefresh.cpp): the selected preset first checks whether the
  // settings still match it. `fromButton` is set for a refresh that a
  // button or hook asks for rather than a control's own change.
  void RefreshControls(bool fromButton);
  // What the settings (kind 0), more-settings (1) or extended (2) dialog
  // shows: one dialog's name with *isSheet 0, or a sheet's pages joined by
  // "|" and a ","-separated title with *isSheet 1, into `pages` of
  // SDK_DIALOG_PAGES_SIZE bytes. The dialog request's flags come in through
  // *flags and the sheet's flags go out through it. The kit's names one
  // dialog per kind.
  virtual void GetDialogPages(long kind, char* pages, uint8_t* isSheet, uint32_t* flags);

  // ---- Docked panels of the next sheet (ui/sdkpanels.cpp) ----
  // Registers the panel template for the sheet that is being described:
  // its id (side * 10 + 11 + the panels already on that side), or 0 before
  // the device is open and for an eleventh panel on a side. `flags` holds
  // the side in bits 0-1 (SDK_PANEL_*) and SDK_PANEL_HAS_BAR; a null or
  // empty caption means none.
  virtual long AddPanelByName(const char* name, uint32_t flags, const char* caption);
  // The panels registered since the last take, in order; the registry is
  // empty afterwards, as each sheet registers its own.
  std::vector<SDKPanelC> TakePanels();
  const std::vector<SDKPanelC>& GetPanels() const { return panels_; }

  // ---- Life cycle (sdkdrvr.cpp) ----
  // ZEF_DRV_NDRIVER: loads the localisation and initialises, numbers and
  // defaults the configuration tags only, so that the host can select and
  // share the scanner before the device is opened.
  virtual void OnNewDriver();
  // ZEF_DRV_SDRIVER: opens the device, sets up the capabilities, numbers,
  // looks up, initialises and defaults every other tag, and takes the
  // device lock for the host entry point to release once the message is
  // done. The device opening's error ends it.
  virtual void OnStartDriver();
  // ZEF_DRV_EDRIVER: tells the host callback that it is dropped, closes an
  // open transport and deselects the device.
  virtual void OnEndDriver();
  // ZEF_DRV_PERMS: a scanner the host names becomes "ScannerID"'s text; an
  // empty or missing text changes nothing.
  virtual void RidEvarnerId(const char* text);
  // Runs after each help set-up (open and start); the kit's does nothing.
  virtual void AfterHelpSetup();
  // Whether the user may refuse networking: 0 yes, 1 networking is always
  // allowed, any other value it is always refused. The kit's answers 0.
  virtual long GetNetworkingPolicy();
  // The host callback of message 0x126: the old one is told it is dropped,
  // the new one that it is installed; a negative answer drops it again.
  void SetHostCallback(SDKHostCallback callback, void* context);
  // The upper-case module base name: the name of the module's resources,
  // localisation and settings section.
  const std::string& GetModuleName() const { return moduleName_; }
  // The module instance handle, kept by the module entry.
  static HINSTANCE GetInstance();
  static void SetInstance(HINSTANCE instance);
  bool IsStarted() const { return started_; }
  // A tag the start looked up; null before the start.
  SDKTagBaseC* GetStartTag(SDKStartTag tag) const { return startTags_[static_cast<size_t>(tag)]; }

  // ---- Capability set-up (sdkcaps.cpp) ----
  // The device driver's capability table (writable; the device sets keys of
  // its own before the set-up reads them). The kit's is empty: every key
  // takes its default.
  virtual SDKDefPair* GetConfigRecords();
  // Fills the capability fields from the configured model's section; the
  // device's override may write keys first. Called once per driver start.
  virtual void InitCapabilities();
  // Fills the page sizes and the scan-area limits again from the table.
  virtual void InitPageSizes();
  // Whether the driver takes the feeder that the source flags announce:
  // bit 2.
  virtual bool IsFeederAvailable(long sourceFlags);
  // The modes offered in the basic dialogs: palette codes, 1-, 4- and 8-bit
  // gray and 24-bit colour.
  static bool IsBasicImageMode(long modeCode);
  // Whether the filters can be offered (filter flags bit 0, with bit 1 or
  // for bitonal output); the second asks the image-processing flags.
  bool IsFilterAvailable();
  bool IsFilterAvailable2();
  bool IsFilterAvailable3();
  SDKCapabilitiesC& GetCapabilities() { return caps_; }
  const SDKCapabilitiesC& GetCapabilities() const { return caps_; }
  // The section of the configured model, and the first model's section.
  SDKDefValuesC ModelCapabilities();
  SDKDefValuesC CommonCapabilities();

  // ---- Image kind of the current settings (sdkimagetype.cpp) ----
  // Kind 0 bitonal, 1 gray (a bitonal image too), 2 colour (a palette made
  // from colour too), judged from the started driver's image tags.
  bool IsImageType(size_t kind);
  size_t GetImageKind();

  // ---- Scan settings: how the standard settings meet ----
  // A setting of SDKOptionalTag; null before the start and for a driver
  // that lacks it.
  SDKTagBaseC* GetOptionalTag(SDKOptionalTag tag) const { return optionalTags_[static_cast<size_t>(tag)]; }
  // The combined orientation, 1 to 4, from ScanOrientation and
  // DataOrientation (a missing one counts as 1): the quarter turns the
  // image is turned after scanning (sdkwintags.cpp).
  long GetTotalOrientation();
  // Whether one of the image-processing switches reads non-zero
  // (sdkimgtags.cpp).
  bool IsImageProcessingOn();
  // The request flags of the running settings, more or area dialog; none
  // while none of them runs. The image-format settings offer less while
  // some dialogs run. Setting them stands for the dialog runner.
  void SetRunningDialogFlags(std::optional<uint32_t> flags) {
    dialogRunning_ = flags.has_value();
    if (flags) dialogFlags_ = *flags;
    ShowRunningDialogFlags();
  }
  bool IsDialogFlag1() const { return runningDialogFlags_ && (*runningDialogFlags_ & 0x01) != 0; }
  bool IsDialogFlag10() const { return runningDialogFlags_ && (*runningDialogFlags_ & 0x10) != 0; }
  // False while the mode-mask setting masks a mode the scanner has, or a
  // dialog runs whose flags lack 0x40 (sdkimgtags.cpp).
  bool IsDialogEditable();

  // ---- Scan-area arithmetic (sdkarea.cpp) ----
  // The area is kept in inches; pixels are computed when read. Axis 1 is
  // across the page (X position, width), axis 0 along it (Y position,
  // length). Every alignment below 1 counts as 1 in the arithmetic.
  virtual SDKRatC GetMinWidth();
  virtual SDKRatC GetMinLength();
  // Whether the page may be turned sideways: the page size is enabled and
  // its length is at most 105 % of the scanner's maximum width.
  virtual bool CanTurnPage();
  // Alignment index 0 across, 1 along; a negative capability means bytes,
  // turned into pixels at the storage bits (at least 1).
  virtual long GetPositionAlign(long index);
  virtual long GetSizeAlign(long index);
  // The extent the current page size, orientation and scanner limits allow
  // on the axis; min never exceeds max.
  virtual void GetAreaLimitsInch(long axis, SDKRatC* min, SDKRatC* max);
  // The same in pixels at the axis's resolution, aligned, with the size and
  // position steps; any pointer may be null.
  virtual void GetAreaLimitsPixels(long axis, long* min, long* max, long* sizeStep, long* positionStep);
  // The aligned pixel position (size false) or extent of the scan area.
  virtual long GetAreaPixels(long axis, bool size);
  // The same in the scanner's frame: axes exchanged and the position
  // mirrored as the orientations ask.
  virtual long GetDeviceAreaPixels(long axis, bool size);
  // The storage width of a sample of the current bits per sample.
  long GetStorageBits();
  // The scan area's four inch settings back to their defaults; a reset
  // that one of them starts does nothing.
  void ResetAreaInchTags();

  // ---- Settings files (sdktagfile.cpp) ----
  // Host thread only. Every persistent setting, in registry order and with
  // all its index combinations, is saved or restored, hidden ones too;
  // values are saved as stored and read back raw.
  // The driver's own writer: the line goes to the section being written.
  virtual long WriteSettingValue(const char* key, const char* value, const char* userData);
  // Saves into the section (the default one for null) of the file (the
  // user's settings file for null), replacing the whole section. -4501 for
  // a section or a value that the file cannot hold as written.
  virtual long SaveTagsToFile(const char* section, const char* file);
  // Restores from that section of that file. A value the file holds that a
  // setting cannot take is refused (-4501 once all others are restored).
  virtual long RestoreTagsFromFile(const char* section, const char* file);
  // Every key through the writer; a negative answer ends the save with it.
  virtual void SaveTagsEx(SDKTagWriterFunc writer, const char* userData);
  // The driver's own reader: the key's value in the section read last.
  virtual long ReadSettingValue(const char* key, const char* defaultText, char* out, long size,
                                const char* userData);
  // Every key through the reader; a negative answer ends the restore with
  // it, a refused value only after every other setting is restored.
  virtual void RestoreTagsEx(SDKTagReaderFunc reader, const char* userData);

  // ---- Device opening (sdkopen.cpp) ----
  // Opens, selects and verifies the configured device; when that fails the
  // configuration dialog is offered once and the open is tried again. The
  // second failure raises the selection's last error, else -4536; -4646
  // and -4640 from the selection end the open at once.
  virtual void OpenDevice();
  // Whether the transport's device answers the inquiry pattern of the
  // configured model's capability section.
  bool MatchModelInquiry();
  // Whether the selected device is the configured model; the kit cannot
  // tell and answers true.
  virtual bool IdentifyModel(const char* inquiryPattern);
  // The configured model's string-table id, 150 upward; -1 before a model
  // is known.
  long GetModelId() const { return modelId_; }
  void SetModelId(long id) { modelId_ = id; }
  // The name of the model with that id in the module's string table, at
  // most 128 characters; empty when there is none.
  std::string GetModelName(long id);
  bool IsTransportOpen() const { return transportOpen_; }
  // Opens the transport once, with the device-open time-out.
  void EnsureTransportOpen();
  // True while the device list is being built.
  bool IsEnumeratingDevices() const { return enumeratingDevices_; }
  void SetEnumeratingDevices(bool on) { enumeratingDevices_ = on; }
  // The device-list setting "Config_1", looked up at the open; null when
  // the driver has none.
  ConfigListTagBaseC* GetDeviceListTag() const { return deviceList_; }
  // The last page's time (milliseconds of GetTickCount).
  DWORD GetLastPageTime() const { return lastPageTime_; }

  // Every entry takes its tag's own number (after the start message).
  void NumberAllTags();

  // ---- Scan engine (pipeline/sdkpage.cpp, sdkscan.cpp, sdkdeliver.cpp,
  // sdkimgdesc.cpp; the appliers in framework/sdktagapply.cpp) ----
  // Host thread. ZEF_DRV_SPAGE (fromPageStart true) and the page start of
  // ZEF_DRV_STACK: builds a scan run in page state 0, then waits for the
  // next window's start. Page state 2 on return, or 0 when the run ended
  // without another window.
  void StartPage(bool fromPageStart);
  // Host thread. ZEF_DRV_STACK: 0 when the host asked for no feeder page or
  // there is no feeder, 1 when there is no paper now, 2 when a page is there
  // or a window is started.
  long CheckNextPage(long flags);
  long GetPageState() const { return scan_.pageState; }
  // Host thread, while a run is built: the device's preparation (on the
  // run's snapshot), then its filters (AddFilter).
  virtual void PreparePageStart();
  virtual void BuildFilterChain();
  // Appends a filter to the driver's group; -4500 for a null filter.
  virtual void AddFilter(std::unique_ptr<CFilter> filter);
  CFilterManager& GetFilterManager() { return scan_.filters; }
  CLockManager& GetLockManager() { return scan_.lockManager; }
  // The scan queue, into which the device's scan operations may put
  // messages of their own (scan thread).
  SDKScanQueueC& GetScanQueue() { return scan_.scanQueue; }

  // Scan thread: the whole run, ended by one final message in the scan
  // queue.
  void ScanThread();
  // Scan thread: the page and window loop over the device's scan
  // operations; the run's error is raised.
  virtual void DoScan(long pages, long mode);
  // Any thread: asks the run to end after the window (cancel) or at the
  // page's end (stop).
  virtual void RequestCancel();
  virtual void RequestStop();
  bool IsCancelRequested() const { return scan_.cancelRequested.load(); }
  bool IsStopRequested() const { return scan_.stopRequested.load(); }
  // Host thread: ends the run's threads. A thread that has not ended in a
  // while has its queue stopped, which ends every wait it can be in, and is
  // waited for once more; -4410 when it still runs (it is joined later).
  void WaitScanEnd();
  // Scan thread, at its start and end.
  virtual void OnScanThreadStart();
  virtual void OnScanThreadEnd();
  // Host thread, after each run: "Window" (1690) and tag 5955 go back to 0.
  virtual void AfterScanCleanup();

  // The device's scan operations: scan thread, with the run's scan mode
  // (CheckPaper also on the host thread with SDK_SCAN_MODE_CHECK). The
  // kit's do nothing; its CheckPaper answers true. AcquireWindowImage (the
  // first call of a window) and GetNextDataBlock hand back at most one data
  // message and raise -4522 at the end of the window's data.
  virtual void NextWindow(long mode);
  virtual void BeginScan(long mode);
  virtual void EndScan(long mode);
  virtual bool CheckPaper(long mode);
  virtual void BeginWindow(long mode);
  virtual void EndWindow(long mode);
  virtual void OnWindowFinished(long mode);
  virtual void GetNextDataBlock(std::unique_ptr<SDKMsgC>& block, long mode);
  virtual void AcquireWindowImage(std::unique_ptr<SDKMsgC>& block, long mode);
  virtual void OnCancelRequested(long mode);
  virtual void OnStopRequested(long mode);
  // Scan thread, at the start of every window that expects data: the
  // window's image attributes and the fix-up stages' switches, into the
  // scan queue.
  virtual void PostImageTags(long mode);
  // Host thread: told every code that ZEF_DRV_DATA reports.
  virtual void OnDataError(long code);
  // Side control: scan thread, from inside a device scan operation of the
  // running window.
  virtual void EndOfSide();
  virtual void ApplyWindowEndMode();
  virtual void CompleteSides();
  // Scan thread: the end of a side (tag 1448 = 1), into the scan queue or
  // kept back for the other side's window.
  void PostSideEndTag(bool toScanQueueOnBack);

  // Data delivery: host thread.
  // ZEF_DRV_FORWARD: reads on to the window's first data, or its end.
  void BeginImageData(long p1);
  // ZEF_DRV_DATA: copies up to `capacity` bytes of the window's data into
  // the buffer and passes ZEF_DRV_DATA on; the bytes copied, or the next
  // module's negative answer. -4522 when the window has no more data.
  long ReadData(uint8_t* buffer, uint16_t capacity);
  // ZEF_DRV_SCANAHEADCLEAR: stops the run; the windows an earlier stop
  // released.
  long ScanAheadClear();
  // Stops the run and returns when its threads have ended.
  void StopScan();
  void SetAbortProc(SDKAbortProc abort) { scan_.abort = abort; }
  SDKAbortProc GetAbortProc() const { return scan_.abort; }
  void SetLastPageTime(DWORD tick) { lastPageTime_ = tick; }

  // Host thread: a tag message of the scan stored in the tag of its number
  // (when that tag takes tag messages) and, with `forward`, passed on as
  // ZEF_TAG_SET_LONG, _ASCII or _RATIONAL; the next module's non-zero
  // answer is raised. A colour map (tag 320) goes on as a length and the
  // map's values. Each takes over the message.
  void ApplyTagLongMsg(std::unique_ptr<SDKMsgTagLongC> msg, bool forward);
  void ApplyTagAsciiMsg(std::unique_ptr<SDKMsgTagAsciiC> msg, bool forward);
  void ApplyTagRatMsg(std::unique_ptr<SDKMsgTagRatC> msg, bool forward);
  // Value `index` of the tag of that number, or the default without one.
  long GetLongIfPresent(uint16_t number, long index, long defaultValue);

  // ---- CIPManager creation and settings (pipeline/ipmgr.cpp) ----
  // The image-processing manager, made at the driver start; null before,
  // and when memory ran out.
  CIPManager* GetIPManager() const { return ipManager_.get(); }
  void CreateIPManager();
  // Once the capabilities are set up: limited mode, bar-code version and
  // configuration flag from capability keys 13100, 13200, 12050 and 13150.
  void ConfigureIPManager();
  // The image-processing dialog ("ZEFIPDIALOG") on the manager's chain,
  // which it edits in place: 0 after OK, -4526 after Cancel. Until the user
  // interface has it, it answers as cancelled (pipeline/ipdialogrun.cpp).
  virtual long RunIPDialog(IImageFilterChain& chain, HWND parent, long barcodeVersion, uint32_t flags,
                           uint8_t configurationFlag);

  // ---- Image-processing stage (pipeline/sdkipstage.cpp; the pipe text in
  // pipeline/sdkpipespec.cpp) ----
  // The pipe text; null when the run needs no image stage.
  virtual const char* GetPipeSpec();
  // The pipe text of a run without image processing: the kit's turn for the
  // total orientation (upright when rotation is not allowed), none upright.
  const char* RotationPipeSpec(bool rotationAllowed);
  // The Compression value the pipe text follows; 1 without the setting.
  long GetPipeCompression();
  // The stage's thread body: COM on the thread while image processing is
  // on, then the stage loop. Stage thread.
  void ImageProcessingThread();
  // The stage loop. Stage thread.
  void RunImageProcessing();
  // The run's stage; made on first use.
  SDKImageStageLinkC& GetImageStage();
  // Host thread, while a run is built (after the snapshot): the stage's
  // settings.
  void PrepareImageStage();
  // Host thread, while a run is built, before the device's filters: no stage,
  // no main filter and no events are left of an earlier run.
  void ResetImageStage();
  // Host thread, while a run is built: the stage as the main filter, between
  // the group's tail queue and a new one; the start and done events anew.
  // The device's BuildFilterChain may add it itself, in the place it wants.
  virtual void AddMainFilter();
  // Host thread, while a run is built, after the device's filters: when the
  // pipe text is not empty, the stage's settings, and the stage as the main
  // filter (the group has filters; unless one was added already) or on a
  // thread of its own reading `first`. Answers the queue the stage writes,
  // or `first` without a stage.
  SDKQueueC* BuildImageStage(SDKQueueC* first);
  // Host thread: starts the stage's own thread when BuildImageStage made one.
  void StartImageStageThread();
  // Scan thread, at its start: the stage may read (the start event).
  void SignalImageStageStart();
  // Scan thread, at its end: waits until the stage has finished (the done
  // event) or the stage's input is stopped.
  void AwaitImageStageDone();
  // Host thread, at the run's end: joins the stage's own thread; -4410 when
  // it has not ended after its input was stopped.
  void JoinImageStageThread();

  // ---- Pre and post stages and the pipe source (pipeline/sdkstages.cpp,
  // pipeline/sdkpipesrc.cpp) ----
  struct StageQueues {
    SDKQueueC* input = nullptr;
    SDKQueueC* output = nullptr;
  };
  // Set by the host thread before the stage starts.
  StageQueues& GetPreStage() { return preStage_; }
  StageQueues& GetPostStage() { return postStage_; }
  // The stages' thread bodies: every message passes unchanged while the
  // messages come in the order of the scan pipeline. Stage thread.
  virtual void PreStageThread();
  virtual void PostStageThread();
  // Runs a kit image through the kit's source element into the queue as one
  // window, then the end of a page and of the run: 0, -4401 without image,
  // or the code of what failed (shown in the error box when a module could
  // not be opened).
  long RunPipeSource(void* image, SDKQueueC& queue);

 private:
  struct Route;
  static const Route kRoutes[];
  static bool IsExemptFromRefusal(uint16_t code);
  long Decode(const SDKHostMessage& m);
  long PassOn(const SDKHostMessage& m);
  long OnNothing(const SDKHostMessage&) { return 0; }
  long OnPerms(const SDKHostMessage& m);
  long OnSetNext(const SDKHostMessage& m);
  long OnGetNext(const SDKHostMessage& m);
  long OnSettingsDialog(const SDKHostMessage& m);
  long OnAboutDialog(const SDKHostMessage& m);
  long OnConfigure(const SDKHostMessage& m);
  long OnMoreDialog(const SDKHostMessage& m);
  long OnAreaDialog(const SDKHostMessage& m);
  long OnExtendedDialog(const SDKHostMessage& m);
  long OnWiaDialog(const SDKHostMessage& m);
  long OnSetCallback(const SDKHostMessage& m);
  long OnSetError(const SDKHostMessage& m);
  long OnGetString(const SDKHostMessage& m);
  long OnGetExtendedErrorLengthMessage(const SDKHostMessage& m);
  long OnGetExtendedErrorMessage(const SDKHostMessage& m);
  long OnNewLevelMessage(const SDKHostMessage& m);
  long OnEndLevelMessage(const SDKHostMessage& m);
  long OnNewDataMessage(const SDKHostMessage& m);
  void RefuseLevelPastDeepest() const;
  long OnTagGetLong(const SDKHostMessage& m);
  long OnTagGetRational(const SDKHostMessage& m);
  long OnTagGetLength(const SDKHostMessage& m);
  long OnTagSetLong(const SDKHostMessage& m);
  long OnTagSetRational(const SDKHostMessage& m);
  long OnTagSetLength(const SDKHostMessage& m);
  // Set messages go on to the next module unless they are for one of this
  // module's own tag numbers.
  long PassOnUnlessOwn(const SDKHostMessage& m);
  long OnTagGetLongDef(const SDKHostMessage& m);
  long OnTagGetRationalDef(const SDKHostMessage& m);
  long OnTagSetDefault(const SDKHostMessage& m);
  long OnTagGetType(const SDKHostMessage& m);
  long OnTagSaveValue(const SDKHostMessage& m);
  long OnTagFlushValue(const SDKHostMessage& m);
  long OnTagRestoreValue(const SDKHostMessage& m);
  long OnTagGetAscii(const SDKHostMessage& m);
  long OnTagGetExtraInfo(const SDKHostMessage& m);
  long OnTagSetAscii(const SDKHostMessage& m);
  long OnTagGetAsciiDef(const SDKHostMessage& m);
  long OnTagGetLengthDef(const SDKHostMessage& m);
  long OnTagGetDependentCount(const SDKHostMessage& m);
  long OnTagGetDependent(const SDKHostMessage& m);
  long OnChoiceGetCount(const SDKHostMessage& m);
  long OnChoiceGetFlags(const SDKHostMessage& m);
  long OnChoiceGetLong(const SDKHostMessage& m);
  long OnChoiceGetRational(const SDKHostMessage& m);
  long OnChoiceGetAscii(const SDKHostMessage& m);
  long OnChoiceGetAsciiLength(const SDKHostMessage& m);
  long OnChoiceModifyLong(const SDKHostMessage& m);
  long OnChoiceModifyRational(const SDKHostMessage& m);
  long OnChoiceModifyAscii(const SDKHostMessage& m);
  long OnNewDriverMessage(const SDKHostMessage& m);
  long OnStartDriverMessage(const SDKHostMessage& m);
  long OnEndDriverMessage(const SDKHostMessage& m);
  // Sharing messages, answered by the transport.
  long OnNetworkRespond(const SDKHostMessage& m);
  long OnNetworkOpen(const SDKHostMessage& m);
  long OnNetworkOpenDialog(const SDKHostMessage& m);
  // Runs a dialog with the setting "UseOldAffects" held at 0 and put back
  // afterwards, also when the dialog fails.
  template <class Run>
  long InDialogFrame(Run run);
  // Writes the tag, and for the first front window also the first back
  // window when the tag has back windows.
  template <class WriteValue>
  void WriteForHost(SDKTagBaseC& tag, WriteValue write);

  // A host read of the device-list setting shows the device list, not
  // free text.
  void ShowDeviceListTo(const SDKHostMessage& m);
  // ZEF_DRV_CONFIGURE of a started driver: the device of the settings
  // file's connection is selected anew.
  void ReselectConfiguredDevice();

  static bool IsConfigurationTag(SDKTagBaseC& tag);
  // Gives every entry whose tag passes the filter its tag's own number.
  template <class Filter>
  void NumberTags(Filter filter);
  // The start's lookups: -4502 for a missing tag.
  void LookUpStartTags();
  // The lookups of SDKOptionalTag (sdksettags.cpp).
  void LookUpOptionalTags();
  // ZEF_TAG_SAVE_FILE and its siblings (sdktagfile.cpp): nothing while a
  // scan runs; answer 0.
  long OnTagSaveFile(const SDKHostMessage& m);
  long OnTagRestoreFile(const SDKHostMessage& m);
  long OnTagSaveFileEx(const SDKHostMessage& m);
  long OnTagRestoreFileEx(const SDKHostMessage& m);
  // The context that the callbacks receive first: the driver during its own
  // file operations, else the section's name.
  void* TagFileContext(const std::string& section);
  // One attempt of the device opening: true when the device is open,
  // selected and verified; a failed selection leaves its error in
  // `error`.
  bool TryOpenDevice(const std::string& section, bool retry, long& error);
  // The configuration dialog of a failed first attempt.
  void OfferConfigureDialog();

  // ---- Scan engine ----
  struct ScanPass;
  // Host thread, each: the page and data messages, and the build of a run
  // with its threads.
  long OnStartPageMessage(const SDKHostMessage& m);
  long OnStackMessage(const SDKHostMessage& m);
  long OnForwardMessage(const SDKHostMessage& m);
  long OnDataMessage(const SDKHostMessage& m);
  long OnScanAheadClearMessage(const SDKHostMessage& m);
  void BuildScanRun(bool fromPageStart);
  void StartRunThreads();
  // Host thread: the next message of the host queue; a failed wait (the
  // host's abort) stops the run and is raised.
  std::unique_ptr<SDKMsgC> TakeHostMessage();
  // Applies a tag message and answers true; false for another message.
  bool ApplyIfTag(std::unique_ptr<SDKMsgC>& msg, bool forward);
  // Bar-code and endorser messages go down the chain: true when it was one.
  bool SendIfChainEvent(const SDKMsgC& msg);
  // A message that has no place: the run is stopped before the page state
  // goes to 0, and -4433 is raised.
  [[noreturn]] void RefuseMessage(const SDKMsgC& msg);
  // Host thread: the paper check of ZEF_DRV_STACK outside a run.
  long CheckPaperOutsideRun();
  // Host thread: a window's Error ends the window (a side's end) or the run.
  void EndWindowAtError(long code);
  // Host thread: the rest of the run at ZEF_DRV_ESTACK.
  void DrainStackEnd();
  // Host thread: the bounded join of the scan thread.
  void JoinScanThread();
  // Any thread: the message into the scan queue (-4500 for a null one).
  void PutToScanQueue(SDKMsgC* msg);
  // Host thread: the colour map of a palette image down the chain.
  void PostColourMap();
  // Scan thread, each: the steps of the page and window loop.
  bool IsSingleWindow();
  long SidesPerPage() const { return scan_.duplex ? 2 : 1; }
  void LowerRemainingSides(long sides);
  void PrepareScanSource(long mode, ScanPass& pass);
  bool ScanWindows(ScanPass& pass);
  bool ScanWindow(ScanPass& pass);
  void ScanWindowData(ScanPass& pass, bool& sideDone);
  void PassRequestsOn(ScanPass& pass, bool inData);
  bool AtPageBoundary();
  void FlushSideQueue();
  void PutFinalMessage(long error, bool raised);
  SDKScanStateC scan_;

  std::vector<SDKTagEntry> tags_;
  SDKInstanceBlock* block_ = nullptr;
  std::array<SDKChainRecord, SDK_LEVEL_COUNT> chain_{};
  long level_ = SDK_LEVEL_DRIVER;
  uint16_t moduleId_ = 0;
  DWORD messageTime_ = 0;
  SDKHostCallback callback_ = nullptr;
  void* callbackContext_ = nullptr;
  HWND dialogWindow_ = nullptr;
  // Host thread only: the panels of the sheet being described.
  std::vector<SDKPanelC> panels_;
  std::string moduleName_;
  // Resource guards may nest on several threads (the error box of a stage
  // thread), so the count is atomic.
  std::atomic<long> resourceNesting_{0};
  friend class SDKResourceGuardC;
  // Host thread only: set while defaults are written or values restored.
  // Atomic because stage threads read it through the tags during a scan.
  std::atomic<bool> allValues_{false};
  std::atomic<bool> scanning_{false};
  std::atomic<std::thread::id> scanThread_{};
  bool tagCacheOn_ = true;
  bool started_ = false;
  SDKTagBaseC* windowTag_ = nullptr;
  std::array<SDKTagBaseC*, static_cast<size_t>(SDKStartTag::Count)> startTags_{};
  ConfigListTagBaseC* deviceList_ = nullptr;
  long modelId_ = -1;
  bool transportOpen_ = false;
  // Set by the host thread while it builds the device list; the Still Image
  // transport reads it on its worker thread, hence atomic.
  std::atomic<bool> enumeratingDevices_{false};
  DWORD lastPageTime_ = 0;
  SDKCapabilitiesC caps_;
  std::array<SDKTagBaseC*, static_cast<size_t>(SDKOptionalTag::Count)> optionalTags_{};
  // ---- Dialog runner state (ui/); host thread only ----
  // The flags while the dialog-running word is set, as the settings read
  // them; kept in step with the two by ShowRunningDialogFlags.
  std::optional<uint32_t> runningDialogFlags_;
  void ShowRunningDialogFlags() {
    runningDialogFlags_ = dialogRunning_ ? std::optional<uint32_t>(dialogFlags_) : std::nullopt;
  }
  void SetDialogRunning(bool on) {
    dialogRunning_ = on;
    ShowRunningDialogFlags();
  }
  void StoreDialogFlags(uint32_t flags) {
    dialogFlags_ = flags;
    ShowRunningDialogFlags();
  }
  // The settings and more dialogs' common frame: "Window" at 0, the preset
  // transaction, the dialog-running word.
  long RunSettingsKind(long kind, HWND owner, uint32_t flags, bool settings);
  // Opens one template as the modal runner does; the name of the template
  // that ran goes to `loaded`.
  long RunModalTemplate(HWND owner, const char* name, std::string& loaded);
  uint32_t dialogFlags_ = 0;
  bool dialogRunning_ = false;
  bool presetTransaction_ = false;
  bool developerDisplay_ = false;
  long dialogNesting_ = 0;
  struct ModelessParamsDeleter {
    void operator()(SDKModelessDlgParamsC* params) const;
  };
  // Made by the first modeless dialog and reused by later ones.
  std::unique_ptr<SDKModelessDlgParamsC, ModelessParamsDeleter> modelessParams_;
  // Held while a modeless dialog lives.
  std::unique_ptr<SDKResourceGuardC> modelessGuard_;
  // Host thread only: set while the area settings are reset.
  bool resettingArea_ = false;
  // Host thread only: the settings file operation that runs.
  SDKIniSectionWriterC settingsWriter_;
  SDKIniSectionReaderC settingsReader_;
  bool tagFile_ = false;

  // ==== Counters, gamma and dither tables, presets and profiles ====
 public:
  // ---- Counters (sdkcount.cpp) ----
  // Messages 0x656 and 0x657: up to four device counters as one text of
  // comma-separated numbers. A driver without the counter-mode setting
  // refuses both with -4501. Reading writes at most `size` characters (a
  // text of `size` characters or more is not ended); setting while a scan
  // still runs after five seconds is refused with -4501.
  virtual void GetCounterText(int16_t size, char* buffer);
  virtual void SetCounterText(const char* text);
  // The applier of a scan's tag messages keeps the counter values that the
  // scan reports (tags 1763, 1770, 1771 and 1772); other tags are ignored.
  void KeepCounterValue(uint16_t tag, long value);

  // ---- Gamma and dither tables (readgd.cpp) ----
  // ZEF_DRV_SENDGAMMA and ZEF_DRV_SENDDITHER: the device sends the table
  // of the tag (-4502 for none); the kit's hooks send nothing.
  long SendGamma(uint16_t number);
  long SendDither(uint16_t number);
  virtual long SendGammaHook(SDKTagBaseC& table);
  virtual long SendDitherHook(SDKTagBaseC& pattern);
  // ZEF_DRV_READGAMMAFILE: the table tag `number` and its length tag 16
  // below. ZEF_DRV_READDITHERFILE: the pattern tag `number`, its height
  // tag 48 and its width tag 16 below.
  long ReadGammaFileRequest(uint16_t number, HWND owner);
  long ReadDitherFileRequest(uint16_t number, HWND owner);
  // Loads a file the user picks into the tags: 0, or -4526 when the user
  // cancels the gamma dialog; the dither dialog's cancel raises -4526. A
  // missing table or pattern tag is -4502, a file that cannot be opened
  // -4515, a size the size tags refuse or a malformed file -4501. The tags
  // keep what was written before a failure.
  virtual long ReadGammaFile(SDKTagBaseC* table, SDKTagBaseC* length, HWND owner);
  virtual long ReadDitherFile(SDKTagBaseC* pattern, SDKTagBaseC* height, SDKTagBaseC* width, HWND owner);
  // The user interface's open-file dialog: the choice as the dialog leaves
  // it in its buffer (a path, or with multiple selection the folder and
  // then the names, each ended by a zero byte), or none when the user
  // cancelled. Until the user interface has the dialog, every request
  // answers as cancelled.
  virtual std::optional<std::string> RunOpenFileDialog(const SDKOpenFileRequestC& request);

  // ---- Presets (sdkpreset.cpp, sdkpresetbak.cpp) ----
  // Host thread only. A preset's name is sanitised into one file name in
  // the preset folder; the operations that need a profile setting the
  // driver lacks fail with -4502.
  // The folder of the driver's and scanner's presets; empty when the
  // scanner's name cannot be a folder name.
  virtual std::string GetPresetFolder();
  // The preset's file, at most 259 characters; empty when none can be
  // built.
  virtual std::string GetPresetPath(const char* name);
  // The name with each character that a file name cannot hold (and a few
  // more) replaced by "_".
  virtual std::string SanitizePresetName(const char* name);
  // Whether the presets of two files differ: a key of the first whose
  // value the second lacks or holds otherwise (letter case aside), unless
  // it is a key that never counts.
  virtual bool PresetsDiffer(const char* fileA, const char* fileB);
  // Every setting to its default, and the default preset's file written
  // with them; `keep` puts the settings back afterwards.
  virtual void ResetToDefaultPreset(bool keep);
  // The default preset first, then the presets of the folder in the order
  // the search gives them; at most `maximum` items.
  virtual std::vector<SDKAsciiChoiceItemC> ListPresets(long maximum);
  // Saves the settings as the preset "ProfileNewName" names: the parts of
  // SDK_PRESET_* (0 all). -4680 for no name, -4681 for no path, -4512 when
  // the file cannot be made; the save's own failures pass on.
  virtual long SavePreset(long flags);
  // Saves the settings as the selected preset (the proposed new name when
  // they changed), and selects it; 0 without the profile settings.
  virtual long SaveSelectedPreset(long flags);
  virtual bool PresetExists(const char* name);
  // The name, or when a preset has it the first free "name[n]" (n from 2
  // to 1000, a trailing "[n]" replaced), else "[n]name".
  virtual std::string MakeUniquePresetName(const char* name);
  // The description, at most 1023 characters, its line breaks kept as the
  // bytes 1 and 2 so that the file holds it on one line.
  virtual long WritePresetDescription(const char* text, const char* file);
  // Restores the selected preset's settings and description.
  virtual long LoadPreset();
  // Deletes the named preset; the selection stays as it was unless it
  // named the deleted one.
  virtual long DeletePresetByName(const char* name);
  // Deletes the selected preset and selects the default one.
  virtual long DeleteSelectedPreset();
  // Whether a key whose values differ makes two presets different: any.
  virtual bool CountPresetDifferences(const char* key, const char* valueA, const char* valueB);
  // Copies a preset file into the preset folder, never over a preset
  // there; -4683 when it has no file name or cannot be copied.
  virtual long ImportPresetFile(const char* source);
  // The settings dialog's transaction over the preset folder: a copy of
  // it in a fresh temporary folder, put back after a cancel, then dropped.
  // File failures are ignored.
  void BackupPresets();
  void RestorePresetsBackup();
  void DeletePresetsBackup();

  // A profile setting by name; null before the start and for a driver
  // without it.
  SDKTagBaseC* FindProfileTag(const char* name) const;
  SDKTagBaseC& GetProfileTag(const char* name) const;

  // ---- Profile dialog functions (sdkprofile.cpp) ----
  // Called by the user interface with the window it hands over; host
  // thread only. A profile setting they need that the driver lacks: -4502.
  // The "New preset" button: the dialog "PROFILE_NEW" proposes the
  // selected preset's name (none for the default one) and after OK selects
  // the preset it saved.
  virtual long OnProfileNew(HWND window);
  // The "Delete" button: after the user confirms, the selected preset is
  // deleted and the default one selected.
  virtual long OnProfileDelete(HWND window);
  // The "Import" button: each preset file the user picks is copied into the
  // preset folder; -4683 after all were tried when one could not be.
  virtual long ImportPresets(HWND window);
  // The start and OK hooks of "PROFILE_NEW": the OK hook saves the preset
  // under the new name, or answers -4526 to keep the dialog open when the
  // name is the default preset's or the user will not overwrite a preset;
  // a failed save is shown in the error box and keeps the dialog open too.
  virtual long OnProfileNewStart(HWND window);
  virtual long OnProfileNewExit(HWND window);

 private:
  long OnSavePreset(const SDKHostMessage& m);
  long OnDeletePreset(const SDKHostMessage& m);
  long OnImportPreset(const SDKHostMessage& m);
  // The stored name of the selected preset, as a restore reads it.
  std::string SelectedPresetName(SDKTagBaseC& select);
  // Marks the preset list for rebuilding.
  void MarkPresetsChanged();
  // Whether the backup path is one of the backups this driver makes.
  bool IsPresetBackup() const;
  long OnGetCounterText(const SDKHostMessage& m);
  long OnSetCounterText(const SDKHostMessage& m);
  // A counter-mode setting that reads 0 keeps the counter messages from
  // the counter operations: they answer 0 and do nothing.
  bool IsCounterModeOff();
  long OnSendGamma(const SDKHostMessage& m);
  long OnSendDither(const SDKHostMessage& m);
  long OnReadGammaFile(const SDKHostMessage& m);
  long OnReadDitherFile(const SDKHostMessage& m);

  // Host thread only: stored by the applier, read by the counter text.
  std::array<long, 4> keptCounters_{};
  // Host thread only: the folder of the preset backup; empty for none.
  std::string presetBackup_;

  std::unique_ptr<CIPManager> ipManager_;
  std::unique_ptr<SDKImageStageLinkC> imageStage_;
  StageQueues preStage_;
  StageQueues postStage_;
};


// All-values mode for the life of a scope, then the mode as it was.
class SDKAllValuesScopeC {
 public:
  explicit SDKAllValuesScopeC(SDKDriverBaseC& driver) : driver_(driver), was_(driver.IsAllValuesMode()) {
    driver_.SetAllValuesMode(true);
  }
  ~SDKAllValuesScopeC() { driver_.SetAllValuesMode(was_); }
  SDKAllValuesScopeC(const SDKAllValuesScopeC&) = delete;
  SDKAllValuesScopeC& operator=(const SDKAllValuesScopeC&) = delete;

 private:
  SDKDriverBaseC& driver_;
  bool was_;
};

// Selects the module's resources and localisation in the kit runtime for
// the life of a scope; nested guards select once. With no driver it does
// nothing.
class SDKResourceGuardC {
 public:
  explicit SDKResourceGuardC(SDKDriverBaseC* driver);
  ~SDKResourceGuardC();
  SDKResourceGuardC(const SDKResourceGuardC&) = delete;
  SDKResourceGuardC& operator=(const SDKResourceGuardC&) = delete;

 private:
  SDKDriverBaseC* driver_;
};

// The module's file name without its folder and without anything from its
// first "." on; -4433 when the file name cannot be had.
std::string GetModuleBaseName();
// The same cut of any file name: what follows its last "\" or ":", up to
// its first ".".
std::string SDKModuleBaseNameOf(const std::string& fileName);


// The device driver's factory, called at ZEF_DRV_NDRIVER: the module's
// scanner driver, or a test's own device. A failed allocation raises.
std::unique_ptr<SDKDriverBaseC> CreateDriver();
