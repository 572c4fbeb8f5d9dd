// The driver object of the module for the KR-2400, KR-3400 and KR-4400
// scanners: the kit's driver base filled in for the three models.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/krv400caps.h"
#include "device/krv400counters.h"
#include "device/krv400filtertags.h"
#include "device/krv400geomtags.h"
#include "device/krv400io.h"
#include "device/krv400page.h"
#include "device/krv400para.h"

#include "device/krv400papertags.h"
#include "device/krv400sessiontags.h"
#include "device/krv400tags.h"
#include "device/krv400tokens.h"
#include "device/krv400tonetags.h"
#include "framework/sdkareatags.h"
#include "framework/sdkdlgtags.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkimgtags.h"
#include "framework/sdknetlists.h"
#include "framework/sdknettags.h"
#include "framework/sdkprofile.h"
#include "framework/sdkrestags.h"
#include "framework/sdkscanctl.h"
#include "framework/sdkseltags.h"
#include "include/newfilt.h"
#include "kit/lk1.h"
#include "include/sdkdefv.h"

// ---- What the kit reads of the device: its capability table ----
// One section per model (150, 151, 152), in static storage that the
// device's capability set-up writes at each driver start on the host thread
// and every driver object of the process reads.
extern SDKDefPair* const KRV400ConfigRecords;

// ---- The scanner protocol's side of the driver ----
// The model numbers: the string-table ids of the model names, and the
// sections of the capability table.
constexpr long KRV_MODEL_2400 = 150;
constexpr long KRV_MODEL_3400 = 151;
constexpr long KRV_MODEL_4400 = 152;

// The waits after "CAN " and after the counters before "FIN ", unless the
// settings file says otherwise.
constexpr long KRV_WAIT_CANCEL_TO_FINISH_DEFAULT = 3000;
constexpr long KRV_WAIT_COUNTERS_TO_FINISH_DEFAULT = 500;

class KRV400DriverC : public SDKDriverBaseC, public virtual KRV400IoC {
 public:
  KRV400DriverC();
  ~KRV400DriverC() override;

  // ---- What the kit calls of the device ----
  SDKDefPair* GetConfigRecords() override;

  // ---- The settings sheets (krv400dialogs.cpp) ----
  // The sheets' description: GetDialogName.
  void GetDialogPages(long kind, char* pages, uint8_t* isSheet, uint32_t* flags) override;
  // Kind 0 the settings sheet, any other the more-settings sheet: its pages
  // and title into `name` (SDK_DIALOG_PAGES_SIZE bytes), *done 1. The
  // settings sheet gets the preset transaction unless the request keeps
  // the presets out, and the device's preview; the panels follow the same
  // flags.
  void GetDialogName(long kind, char* name, uint8_t* done, uint32_t* flags);
  // The sheet's pages joined by "|": the settings sheet's (isMain) or the
  // more-settings sheet's, with the layout page as the flags offer the area.
  static std::string BuildPageList(bool isMain, uint32_t flags);

  // ---- Life cycle of the scanner link (krv400cmd.cpp) ----
  // The host's close message: the network link's session is closed, then
  // the framework closes the driver.
  void OnEndDriver() override;

  // ---- Scanner command exchange (krv400cmd.cpp) ----
  // One command: the session opening when one is due ("FIN " never opens
  // one), the command header and `data`, the reply header checked, and the
  // reply data block that it announces, which then replaces the header in
  // `reply`. A busy scanner is asked again after a pause, until it answers
  // or a running scan is stopped (SDK_ERR_CANCELLED).
  void Exchange(char letter, std::string_view command, std::string& reply, const std::vector<uint8_t>& data);
  void Command(char letter, std::string_view command, std::string& reply);
  // The command header, `data` and the checked reply header, with the busy
  // retry; no session opening and no reply data block.
  void Transact(std::string_view command, std::string& reply, const std::vector<uint8_t>& data);
  // "IMG " as Transact does it, answering the byte count of the reply
  // header's read, or the error code instead of raising it.
  long RequestImageBlock(std::string& reply);
  void SendSessionOpen(char letter);
  // The scanner's answer to the session opening.
  void ReadAck();
  // "FIN ": ends the command session.
  void SendFinish();
  // SDK_ERR_NOT_SUPPORTED for a word that is not four characters or a
  // length that seven hex digits cannot hold.
  static DeviceCommandHeader BuildCommandHeader(std::string_view command, size_t length);
  // Raise the code of the first table entry that matches; return when none does.
  static void CheckReplyCode(std::string_view reply);
  static void CheckStatusTokens(std::string_view tokens);
  // Whether `value` occurs in the section that begins at the first
  // `section` of the reply and ends before the next '#' after it.
  static bool ReplySectionContains(std::string_view reply, std::string_view section, std::string_view value);
  // A cancel or a stop of the scan was asked for. The busy retry of a
  // running scan ends on either, also when it is asked from another thread.
  void OnCancelRequested(long argument) override;
  void OnStopRequested(long argument) override;
  bool IsCancelOrStopRequested() const { return cancelRequested_.load() || stopRequested_.load(); }

  // ---- Capability discovery (krv400discovery.cpp) ----
  // Whether the selected scanner is the configured model: its INFO reply
  // names it. "FIN " ends the session whatever the answer. The maker's
  // image libraries are loaded first when they are not yet.
  bool IdentifyModel(const char* inquiryPattern) override;
  // The product name of the INFO reply into `name`, as many characters as
  // it holds; `name` is left as it is when the reply has none. A simulated
  // device is asked nothing.
  void ReadModelName(std::string& name);
  // INFO and CAPA into the device's capability fields.
  void QueryCapabilities();
  // Asks the scanner what it can do and writes what the configured model's
  // capability table takes from that before the kit reads the table; the
  // scan-area limits are the feeder's; "FIN " afterwards.
  void InitCapabilities() override;
  void ReadWaitTimes();
  const KRV400CapabilitiesC& GetDeviceCapabilities() const { return deviceCaps_; }
  // The model name the scanner gave when it was identified.
  const std::string& GetScannerModelName() const { return scannerModel_; }
  long GetWaitCancelToFinish() const { return waitCancelToFinish_; }
  long GetWaitCountersToFinish() const { return waitCountersToFinish_; }

  // ---- Scan parameter block (krv400paradrv.cpp) ----
  // Scan thread: the scan's "PARA" command, built from its settings.
  void SendScanParameters();
  // The settings the block is made of, as the calling thread reads them.
  KRV400ParaInputC ReadParaInput();

  // ---- Page acquisition (krv400page.cpp) ----
  // The scan loop's operations: scan thread. A scan sends PARA, STAT and
  // TRDT; a front window reads the whole page; each window hands out its
  // side; a cancel or stop asked for takes effect at the next window.
  void BeginScan(long mode) override;
  void EndScan(long mode) override;
  void BeginWindow(long mode) override;
  void PostImageTags(long mode) override;
  void AcquireWindowImage(std::unique_ptr<SDKMsgC>& block, long mode) override;
  void GetNextDataBlock(std::unique_ptr<SDKMsgC>& block, long mode) override;
  // Host thread before a stack or page: whether the feeder has paper. "FIN "
  // ends the check whatever it found.
  bool CheckPaper(long mode) override;
  // "STAT": the feeder's or flatbed's state word raised as its code.
  void CheckStatus();
  void SendTransferRequest();
  // "CAN ", the wait before "FIN " over the network link, then
  // SDK_ERR_CANCELLED.
  [[noreturn]] void CancelScan();
  // Both sides of the page, with IMG commands, into the page buffers.
  void ReadPageImage();
  void StorePageGeometry(std::string_view tokens, uint32_t pixels, uint32_t pad, uint32_t lines);
  size_t BytesPerLine(uint32_t pixelsPerLine);
  const KRV400PageC& GetFrontPage() const { return frontPage_; }
  const KRV400PageC& GetBackPage() const { return backPage_; }

  // ---- Consumable counters, the roller warning and the About page
  // (krv400roller.cpp, krv400about.cpp); host thread only ----
  // The host's start message: the framework's start, then the roller check.
  // The check's error fails the start.
  void OnStartDriver() override;
  // RESA into the counter texts, in the maintenance session, which is left
  // open. Raises what the exchange raises.
  void ReadCounters();
  const KRV400CounterTextsC& GetCounterTexts() const { return counters_; }
  // At the device opening, unless the device is simulated: the counters
  // are read and the session ended ("FIN ", after the settings file's wait
  // over the network link); when the roller, less the snoozes kept in the
  // scanner's section, has passed its lifecycle, the warning dialog runs,
  // and after OK the snooze count grows by one while its check box stays
  // set, else it falls to 0.
  void CheckRollerLife();
  // The About page alone in a sheet whose caption names the scanner.
  // Answers the dialog runner's result.
  long AboutDialog(HWND owner);
  void RunAboutDialog(long p1) override;
  // What the About page lists when it becomes active. A started driver
  // reads the counters first ("FIN " after them) unless the device is
  // simulated or a scan is running, which keeps the counters read last; the
  // page then counts as open exactly when the device is not simulated.
  std::vector<KRV400AboutRowC> ReadAboutRows();
  // "Clear Counter" pressed with the row of item text `selectedItem`
  // selected (null: none). The roller row asks to confirm; after OK the
  // roller counter is set to 0 (the session stays open for the page's
  // new read) and the snoozes start again. Any other row, or none, is told
  // to choose the roller row and nothing is sent. A text the module's
  // strings lack shows no box. Answers whether the counter was cleared.
  bool ClearCounterOfRow(HWND owner, const char* selectedItem);
  // Set while the About page shows a scanner the transport does not
  // simulate; clear when the driver is opened.
  bool IsAboutPageOpen() const { return aboutPageOpen_; }
  void SetAboutPageOpen(bool open) { aboutPageOpen_ = open; }
  // The About page becomes active: its list (control KRV_ABOUT_LIST_ID)
  // is emptied and filled with ReadAboutRows, translated, and remembered.
  // A page without the list only forgets the list remembered before.
  // Raises what ReadAboutRows raises.
  void ActivateAboutPage(HWND page);
  // The About page is left: its list is emptied, the page no longer counts
  // as open and the list is forgotten.
  void LeaveAboutPage(HWND page);
  // "Clear Counter" (window `button`, on the page) pressed: the remembered
  // list's selected row goes to ClearCounterOfRow, and after a reset the
  // page is activated again so that it shows the new counters.
  void PressClearCounter(HWND button);
  // The list window of the active About page; null while none is active.
  HWND GetAboutList() const { return aboutList_; }
  // ---- The device's filters and its preview (krv400filterchain.cpp,
  // krv400preview.cpp) ----
  // Host thread, at each page start: empties the driver's filter group,
  // then adds the device's filters for the settings (krv400filterchain.h
  // says which).
  void BuildFilterChain() override;
  // Host thread, at each page start, after the filters: the kit's turn for
  // the total orientation when the rotation pipe is configured; never image
  // processing, which the device's filters do.
  const char* GetPipeSpec() override;
  // Host thread: the preview session. Scans one page at preview settings
  // (one window, at most 200 dots per inch, no duplex, the whole scan area,
  // no cropping or deskew, no scan-ahead) into a new kit image through the
  // kit's image module "ZEFMOVRA", made the driver's next module for the
  // transfer; every setting and the driver's next module are put back
  // afterwards. 0 with the image in *image, which then belongs to the
  // caller; otherwise the failure's code and no image. The last two
  // arguments are not used.
  virtual long RunKitImageSession(long zero, void** image, void* unused1, void* unused2);

 protected:
  // The Still Image transport lists without probing while the device list
  // is built.
  bool IsBuildingDeviceList() const override { return IsEnumeratingDevices(); }

 private:
  // ---- The scanner protocol's side of the driver ----
  // One pass of Transact: the header and data written, the reply header
  // read and checked. Answers the read's result.
  long SendAndCheckReply(std::string_view command, std::string& reply, const std::vector<uint8_t>& data);
  // Reads into `bytes`; answers the read's result as a signed number.
  long ReadSigned(std::span<uint8_t> bytes);
  // The pause before a busy command is sent again; SDK_ERR_CANCELLED when
  // a running scan has been stopped.
  void WaitBeforeRetry();

  // ---- Page acquisition: the scan thread's alone ----
  bool IsFrontWindow();
  KRV400PageC frontPage_;
  KRV400PageC backPage_;
  size_t transferOffset_ = 0;
  bool sideDelivered_ = false;

  KRV400CapabilitiesC deviceCaps_;
  std::string scannerModel_;
  // Written by the requests, read by the scan thread's busy retry: atomic.
  std::atomic<bool> cancelRequested_{false};
  std::atomic<bool> stopRequested_{false};
  long waitCancelToFinish_ = KRV_WAIT_CANCEL_TO_FINISH_DEFAULT;
  long waitCountersToFinish_ = KRV_WAIT_COUNTERS_TO_FINISH_DEFAULT;
  bool aboutPageOpen_ = false;
  HWND aboutList_ = nullptr;
  KRV400CounterTextsC counters_;

  // ---- The preview session (krv400preview.cpp) ----
  // The settings of a preview page; a failed question's answer, or 0.
  long SetPreviewSettings(const SDKChainRecord& own);
  // The steps of the session that may fail; `sink` is left open for the
  // caller to close.
  long ScanIntoImage(const SDKChainRecord& own, void** image, LkModuleRecord& sink);

  // ---- The settings, in the catalogue's order (krv400catalogue.h); each
  // member is named as its setting ----
 public:
  KRV400ManufacturerTagC Manufacturer;
  KRV400ScannerModelTagC ScannerModel;
  // The connection that a serving program hands to this instance.
  KRV400LongTagC NetworkSocketHandle;
  KRV400LongTagC NetworkSocketTimeout;
  KRV400TextTagC NetworkConnectionInfo;
  KRV400LongTagC NetworkYieldProc;
  KRV400LongTagC NetworkYieldProcParam;
  // The network manager's lists: stored network scanners, local devices,
  // shared devices.
  KRV400TagC<NetworkNetworkConfigTagBaseC> NetworkNetworkConfig;
  KRV400TagC<NetworkLocalConfigTagBaseC> NetworkLocalConfig;
  KRV400TagC<NetworkSharedConfigTagBaseC> NetworkSharedConfig;
  // Enablers of the network manager's buttons.
  KRV400TagC<SDKTagNetworkSelectedC> NetworkNetworkSelected;
  KRV400TagC<SDKTagNetworkSelectedC> NetworkLocalSelected;
  KRV400TagC<SDKTagNetworkSelectedC> NetworkSharedSelected;
  // The network scanner entry the user is adding: how its server is named
  // (0 computer name, 1 address and port), the name or the address and
  // port, the share and the user on it, and the time-out.
  KRV400LongTagC NetworkAddServerType;
  KRV400ServerFieldTagC<KRV400TextTagC> NetworkAddServerName;
  KRV400ServerFieldTagC<KRV400TextTagC> NetworkAddServerIP;
  KRV400ServerFieldTagC<KRV400LongTagC> NetworkAddServerPort;
  KRV400TextTagC NetworkAddShareName;
  KRV400TextTagC NetworkAddUserName;
  KRV400LongTagC NetworkAddTimeout;
  KRV400ServerFieldTagC<KRV400TextTagC> NetworkPortNumberText;
  KRV400TagC<SDKTagNetworkDisableNetworkingC> NetworkDisableNetworking;
  KRV400TagC<SDKTagNetworkDisableNetworkingDialogC> NetworkDisableNetworkingDialog;
  KRV400ServerFieldTagC<KRV400TextTagC> NetworkIPText;
  // The scanner's own network link: the address being entered and the
  // stored addresses.
  KRV400TextTagC NetworkAddServerIPTovak;
  KRV400NetworkAddressesTagC NetworkNetworkConfigTovak;
  KRV400NetworkAddressChosenTagC NetworkNetworkSelectedTovak;
  // Presets.
  KRV400TagC<SDKTagProfileNewNameC> ProfileNewName;
  KRV400TagC<SDKTagProfileNewDescriptionC> ProfileNewDescription;
  KRV400TagC<SDKTagProfileNameSelectC> ProfileNameSelect;
  KRV400TagC<SDKTagProfileReadOnlyNameC> ProfileReadOnlyName;
  KRV400TagC<SDKTagProfileDialogUpdateC> ProfileDialogUpdate;
  KRV400TagC<SDKTagProfileNameSelectUpdateC> ProfileNameSelectUpdate;
  KRV400TagC<SDKTagProfileUnprotectedEnablerC> ProfileUnprotectedEnabler;
  KRV400LongTagC SupportsCitrix;
  KRV400TagC<SDKTagNotUsingCitrixC> NotUsingCitrix;
  KRV400LongTagC ChoiceModification;
  KRV400TextTagC PresetPanelLabel;
  // The scanner selection.
  KRV400ScannerConnectedTagC ScannerConnected;
  KRV400TagC<SDKTagConfigurationsC> Configurations;
  KRV400TagC<SDKTagScannerIdC> ScannerID;
  KRV400TagC<SDKTagRescanC> Rescan;
  KRV400TagC<SDKTagDefaultPageSizeC> DefaultPageSize;
  KRV400Config1TagC Config_1;
  KRV400TagC<SDKTagPlatenLengthC> PlatenLength;
  // The paper source and the scan run.
  KRV400FeederTagC Feeder;
  KRV400ScanTypeTagC ScanType;
  KRV400LongTagC ScanAhead;
  KRV400ScanAheadMaxPagesTagC ScanAheadMaxPages;
  KRV400LongTagC ScanAheadPages;
  // Windows, the page and the scan area.
  KRV400TagC<SDKTagWindowC> Window;
  KRV400TagC<SDKTagSubWindowC> SubWindow;
  KRV400TagC<SDKTagSubWindowCountC> SubWindowCount;
  KRV400TagC<SDKTagWindowCountFrontC> WindowCountFront;
  KRV400TagC<SDKTagWindowCountBackC> WindowCountBack;
  KRV400PageSizeTagC PageSize;
  KRV400CustomPageSizeTagC<SDKTagCustomPageSizeWidthInchC> CustomPageSizeWidthInch;
  KRV400CustomPageSizeTagC<SDKTagCustomPageSizeLengthInchC> CustomPageSizeLengthInch;
  KRV400XResolutionTagC XResolution;
  KRV400TagC<SDKTagYResolutionC> YResolution;
  KRV400ScanOrientationTagC ScanOrientation;
  KRV400TagC<SDKTagDataOrientationC> DataOrientation;
  KRV400PageOrientationTagC PageOrientation;
  KRV400FeedOrientationTagC FeedOrientation;
  KRV400TagC<SDKTagTotalOrientationC> TotalOrientation;
  KRV400SnapCoordsTagC SnapCoords;
  KRV400TagC<SDKTagUnitsC> Units;
  KRV400TagC<SDKTagXPositionC> XPosition;
  KRV400TagC<SDKTagYPositionC> YPosition;
  KRV400TagC<SDKTagImageWidthC> ImageWidth;
  KRV400TagC<SDKTagImageLengthC> ImageLength;
  KRV400AreaInchTagC<SDKTagXPositionInchC> XPositionInch;
  KRV400AreaInchTagC<SDKTagYPositionInchC> YPositionInch;
  KRV400AreaInchTagC<SDKTagImageWidthInchC> ImageWidthInch;
  KRV400AreaInchTagC<SDKTagImageLengthInchC> ImageLengthInch;
  // The image format and its tone.
  KRV400TagC<SDKTagModeC> Mode;
  KRV400TagC<SDKTagDitherC> Dither;
  KRV400TagC<SDKTagSamplesPerPixelC> SamplesPerPixel;
  KRV400TagC<SDKTagBitsPerSampleC> BitsPerSample;
  KRV400TagC<SDKTagPhotoMetricC> PhotoMetric;
  KRV400TagC<SDKTagCompressionC> Compression;
  KRV400TagC<SDKTagPlanarConfigurationC> PlanarConfiguration;
  KRV400TagC<SDKTagFillOrderC> FillOrder;
  KRV400JpegQualityTagC JpegQFactor;
  KRV400AutoBrightnessContrastTagC UIAutoBrightnessContrast;
  KRV400AutoLevelTagC<SDKTagBrightnessAutoC> BrightnessAuto;
  KRV400LevelTagC<SDKTagBrightnessManualC> BrightnessManual;
  KRV400LevelTagC<SDKTagBrightnessC> Brightness;
  KRV400AutoLevelTagC<SDKTagContrastAutoC> ContrastAuto;
  KRV400LevelTagC<SDKTagContrastManualC> ContrastManual;
  KRV400LevelTagC<SDKTagContrastC> Contrast;
  // Preview, dialogs and the host's run of a scan.
  KRV400TagC<SDKTagPreviewResolutionC> PreviewResolution;
  KRV400TagC<SDKTagPreviewModeC> PreviewMode;
  KRV400TagC<SDKTagPreviewSpeedC> PreviewSpeed;
  KRV400TagC<SDKTagPreviewCallbackC> PreviewCallback;
  KRV400TagC<SDKTagMoreSettingsC> MoreSettings;
  KRV400TagC<SDKTagExtendedDialogC> ExtendedDialog;
  KRV400TagC<SDKTagYieldProcC> YieldProc;
  KRV400TagC<SDKTagUseOldAffectsC> UseOldAffects;
  KRV400LongTagC Bufsize;
  KRV400LongTagC MaxTime;
  KRV400LongTagC Bell;
  KRV400TagC<SDKTagNopageTimeoutC> NopageTimeout;
  KRV400MaxPagesTagC MaxPages;
  KRV400FilterTagC<SDKTagFilterEnabledC> FilterEnabled;
  KRV400TagC<SDKTagFilterParametersC> FilterParameters;
  KRV400FilterConfigureDlgTagC FilterConfigureDlg;
  KRV400TagC<SDKTagCopyrightInfoC> CopyrightInfo;
  // Gamma.
  KRV400UnsharpMaskTagC UnsharpMaskCheckbox;
  KRV400GammaTagC Gamma;
  KRV400GammaDownloadTagC GammaGrayDownloadSupported;
  KRV400GammaDownloadTagC GammaRedDownloadSupported;
  KRV400GammaDownloadTagC GammaBlueDownloadSupported;
  KRV400GammaDownloadTagC GammaGreenDownloadSupported;
  KRV400LongTagC GammaDataGray;
  KRV400LongTagC GammaLengthGray;
  KRV400LongTagC GammaDataRed;
  KRV400LongTagC GammaLengthRed;
  KRV400LongTagC GammaDataGreen;
  KRV400LongTagC GammaLengthGreen;
  KRV400LongTagC GammaDataBlue;
  KRV400LongTagC GammaLengthBlue;
  KRV400ThresholdTagC Threshold;
  KRV400DropoutColorTagC DropoutColor;
  // The feeder's functions and the consumables.
  KRV400LongTagC DraftMode;
  KRV400FeederSwitchTagC DFDetectLengthEnable;
  KRV400FeederSwitchTagC OverScan;
  KRV400FeederSwitchTagC Deskew;
  KRV400FeederSwitchTagC Crop;
  KRV400DetectPageSizeTagC DetectPageSize;
  KRV400ScannerBitsPerPixelTagC ScannerBitsPerPixel;
  KRV400ClearCounterTagC ClearCounter;
  KRV400FeederSwitchTagC DoubleFeedDetection;
  KRV400FeederSwitchTagC DFDetectPaperThickness;
  KRV400RollerTextTagC RollerText;
  StringHoldingLongTagBaseC CounterString;
  KRV400LongTagC ShowAgainLater;
};
