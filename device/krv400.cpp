// The driver class, the factory that the host's open message calls, and the
// module entry that keeps the module's instance handle for its resources.
#include "device/krv400.h"

#include <array>
#include <memory>

#include "win32/module.h"

namespace {

using List = SDKTagNetworkSelectedC::List;
using Function = KRV400FeederSwitchTagC::FunctionC;

// Tells a server field which choice of NetworkAddServerType it belongs to: the computer name (0)
// or the address and port (1).
constexpr bool kByName = true;
constexpr bool kByAddress = false;

}  // namespace

// A setting member built from its catalogue row, found by the member's name.
#define KRV400_TAG(name) name(*this, KRV400Row(#name))

// KRV400_TAG turns the member's name into the text that finds its catalogue row, so renaming a
// member also changes the row it asks for. C++ builds the members in the order of their
// declaration in the class, not in the order of this list. A member that is handed to another one,
// as NetworkAddServerType is to the server fields and BrightnessAuto to BrightnessManual, must
// therefore stay declared before it. The members written out take an extra argument: for the inch
// fields of the scan area, the axis and whether the value is an extent (true) or a position
// (false).
KRV400DriverC::KRV400DriverC()
    : KRV400_TAG(Manufacturer),
      KRV400_TAG(ScannerModel),
      KRV400_TAG(NetworkSocketHandle),
      KRV400_TAG(NetworkSocketTimeout),
      KRV400_TAG(NetworkConnectionInfo),
      KRV400_TAG(NetworkYieldProc),
      KRV400_TAG(NetworkYieldProcParam),
      NetworkNetworkSelected(*this, KRV400Row("NetworkNetworkSelected"), List::Network),
      NetworkLocalSelected(*this, KRV400Row("NetworkLocalSelected"), List::Local),
      NetworkSharedSelected(*this, KRV400Row("NetworkSharedSelected"), List::Shared),
      KRV400_TAG(NetworkAddServerType),
      NetworkAddServerName(NetworkAddServerType, kByName, *this, KRV400Row("NetworkAddServerName")),
      NetworkAddServerIP(NetworkAddServerType, kByAddress, *this, KRV400Row("NetworkAddServerIP")),
      NetworkAddServerPort(NetworkAddServerType, kByAddress, *this, KRV400Row("NetworkAddServerPort")),
      KRV400_TAG(NetworkAddShareName),
      KRV400_TAG(NetworkAddUserName),
      KRV400_TAG(NetworkAddTimeout),
      NetworkPortNumberText(NetworkAddServerType, kByAddress, *this, KRV400Row("NetworkPortNumberText")),
      KRV400_TAG(NetworkDisableNetworking),
      KRV400_TAG(NetworkDisableNetworkingDialog),
      NetworkIPText(NetworkAddServerType, kByAddress, *this, KRV400Row("NetworkIPText")),
      KRV400_TAG(NetworkAddServerIPTovak),
      KRV400_TAG(NetworkNetworkConfigTovak),
      KRV400_TAG(NetworkNetworkSelectedTovak),
      KRV400_TAG(ProfileNewName),
      KRV400_TAG(ProfileNewDescription),
      KRV400_TAG(ProfileNameSelect),
      KRV400_TAG(ProfileReadOnlyName),
      KRV400_TAG(ProfileDialogUpdate),
      KRV400_TAG(ProfileNameSelectUpdate),
      KRV400_TAG(ProfileUnprotectedEnabler),
      KRV400_TAG(SupportsCitrix),
      KRV400_TAG(NotUsingCitrix),
      KRV400_TAG(ChoiceModification),
      KRV400_TAG(PresetPanelLabel),
      KRV400_TAG(ScannerConnected),
      KRV400_TAG(Configurations),
      KRV400_TAG(ScannerID),
      KRV400_TAG(Rescan),
      KRV400_TAG(DefaultPageSize),
      KRV400_TAG(Config_1),
      KRV400_TAG(PlatenLength),
      KRV400_TAG(Feeder),
      KRV400_TAG(ScanType),
      KRV400_TAG(ScanAhead),
      KRV400_TAG(ScanAheadMaxPages),
      KRV400_TAG(ScanAheadPages),
      KRV400_TAG(Window),
      KRV400_TAG(SubWindow),
      KRV400_TAG(SubWindowCount),
      KRV400_TAG(WindowCountFront),
      KRV400_TAG(WindowCountBack),
      KRV400_TAG(PageSize),
      CustomPageSizeWidthInch(*this, KRV400Row("CustomPageSizeWidthInch"), false),
      CustomPageSizeLengthInch(*this, KRV400Row("CustomPageSizeLengthInch"), true),
      KRV400_TAG(XResolution),
      KRV400_TAG(YResolution),
      KRV400_TAG(ScanOrientation),
      KRV400_TAG(DataOrientation),
      KRV400_TAG(PageOrientation),
      KRV400_TAG(FeedOrientation),
      KRV400_TAG(TotalOrientation),
      KRV400_TAG(SnapCoords),
      KRV400_TAG(Units),
      KRV400_TAG(XPosition),
      KRV400_TAG(YPosition),
      KRV400_TAG(ImageWidth),
      KRV400_TAG(ImageLength),
      XPositionInch(*this, KRV400Row("XPositionInch"), {SDK_AXIS_ACROSS, false}),
      YPositionInch(*this, KRV400Row("YPositionInch"), {SDK_AXIS_ALONG, false}),
      ImageWidthInch(*this, KRV400Row("ImageWidthInch"), {SDK_AXIS_ACROSS, true}),
      ImageLengthInch(*this, KRV400Row("ImageLengthInch"), {SDK_AXIS_ALONG, true}),
      KRV400_TAG(Mode),
      KRV400_TAG(Dither),
      KRV400_TAG(SamplesPerPixel),
      KRV400_TAG(BitsPerSample),
      KRV400_TAG(PhotoMetric),
      KRV400_TAG(Compression),
      KRV400_TAG(PlanarConfiguration),
      KRV400_TAG(FillOrder),
      KRV400_TAG(JpegQFactor),
      KRV400_TAG(UIAutoBrightnessContrast),
      KRV400_TAG(BrightnessAuto),
      BrightnessManual(*this, KRV400Row("BrightnessManual"), &BrightnessAuto),
      Brightness(*this, KRV400Row("Brightness"), nullptr),
      KRV400_TAG(ContrastAuto),
      ContrastManual(*this, KRV400Row("ContrastManual"), &ContrastAuto),
      Contrast(*this, KRV400Row("Contrast"), nullptr),
      KRV400_TAG(PreviewResolution),
      KRV400_TAG(PreviewMode),
      KRV400_TAG(PreviewSpeed),
      KRV400_TAG(PreviewCallback),
      KRV400_TAG(MoreSettings),
      KRV400_TAG(ExtendedDialog),
      KRV400_TAG(YieldProc),
      KRV400_TAG(UseOldAffects),
      KRV400_TAG(Bufsize),
      KRV400_TAG(MaxTime),
      KRV400_TAG(Bell),
      KRV400_TAG(NopageTimeout),
      KRV400_TAG(MaxPages),
      KRV400_TAG(FilterEnabled),
      KRV400_TAG(FilterParameters),
      KRV400_TAG(FilterConfigureDlg),
      KRV400_TAG(CopyrightInfo),
      KRV400_TAG(UnsharpMaskCheckbox),
      KRV400_TAG(Gamma),
      GammaGrayDownloadSupported(*this, KRV400Row("GammaGrayDownloadSupported"), KRV_GAMMA_TABLE_MONO),
      GammaRedDownloadSupported(*this, KRV400Row("GammaRedDownloadSupported"), KRV_GAMMA_TABLE_RED),
      GammaBlueDownloadSupported(*this, KRV400Row("GammaBlueDownloadSupported"), KRV_GAMMA_TABLE_BLUE),
      GammaGreenDownloadSupported(*this, KRV400Row("GammaGreenDownloadSupported"), KRV_GAMMA_TABLE_GREEN),
      KRV400_TAG(GammaDataGray),
      KRV400_TAG(GammaLengthGray),
      KRV400_TAG(GammaDataRed),
      KRV400_TAG(GammaLengthRed),
      KRV400_TAG(GammaDataGreen),
      KRV400_TAG(GammaLengthGreen),
      KRV400_TAG(GammaDataBlue),
      KRV400_TAG(GammaLengthBlue),
      KRV400_TAG(Threshold),
      KRV400_TAG(DropoutColor),
      KRV400_TAG(DraftMode),
      DFDetectLengthEnable(*this, KRV400Row("DFDetectLengthEnable"), Function::PaperEnd),
      OverScan(*this, KRV400Row("OverScan"), Function::OverScan),
      Deskew(*this, KRV400Row("Deskew"), Function::Deskew),
      Crop(*this, KRV400Row("Crop"), Function::Crop),
      KRV400_TAG(DetectPageSize),
      KRV400_TAG(ScannerBitsPerPixel),
      KRV400_TAG(ClearCounter),
      DoubleFeedDetection(*this, KRV400Row("DoubleFeedDetection"), Function::DoubleFeed),
      DFDetectPaperThickness(*this, KRV400Row("DFDetectPaperThickness"), Function::PaperThickness),
      KRV400_TAG(RollerText),
      KRV400_TAG(CounterString),
      KRV400_TAG(ShowAgainLater) {}

#undef KRV400_TAG

KRV400DriverC::~KRV400DriverC() = default;

// Hands out the shared table itself, not a copy, so what the capability set-up writes through one
// driver object is what the others read.
SDKDefPair* KRV400DriverC::GetConfigRecords() { return KRV400ConfigRecords; }

// The way from a setting back to the whole driver and its other settings. The cast checks nothing
// at run time, so the tag must belong to a KRV400DriverC; with a tag of another driver class the
// result is undefined behaviour.
KRV400DriverC& KRV400Device(SDKTagBaseC& tag) { return static_cast<KRV400DriverC&>(tag.GetDriver()); }

// Each call makes a new driver object, which the caller owns.
std::unique_ptr<SDKDriverBaseC> CreateDriver() { return std::make_unique<KRV400DriverC>(); }

// Loading the module touches no thread, file, setting or device.
extern "C" ZEFWIN_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // The system also calls this for threads that start or end and when the module is unloaded; the
  // instance handle is taken just once, at process attach.
  if (reason == DLL_PROCESS_ATTACH) SDKDriverBaseC::SetInstance(instance);
  // FALSE at process attach would make the load of the module fail; for the other reasons the
  // system ignores the answer.
  return TRUE;
}

// ---- The capability table ----

namespace {

// The values in which the models differ; BuildRecords files name under key 14001, maxLength under
// 3106 and sourceFlags under 11100. What the models share belongs in the two common lists.
struct ModelRecordC {
  // Becomes the value of the section marker, so it must agree with the KRV_MODEL_ constant of the
  // same scanner.
  long model;
  const char* name;
  const char* maxLength;  // inches the feeder takes along the feed
  long sourceFlags;
};

// The number of rows sizes the finished table, so a further model needs a row here and no change
// to the array type or to BuildRecords.
constexpr ModelRecordC kModels[] = {
    {150, "KR-2400", "11.7", 1},
    {151, "KR-3400", "40", 1205},
    {152, "KR-4400", "40", 1205},
};

// What every model's record holds; the keys of ModelRecordC come with it.
constexpr SDKDefPair kCommonNumbers[] = {
    {999, 65535},   {1000, 1},      {1001, 1},      {1002, 1},     {1003, 1},     {1004, 1},     {1007, 0},
    {1008, 0},      {1100, 1},      {1101, 1},      {1102, 1},     {1103, 1},     {1104, 1},     {1105, 128},
    {1107, 0},      {1108, 0},      {1200, 1},      {1201, 1},     {1202, 1},     {1203, 2},     {1204, 1},
    {1205, 128},    {1206, 1},      {1207, 0},      {1208, 0},     {3101, 0},     {3103, 0},     {3105, 0},
    {3107, 0},      {3200, 1},      {3201, 8},      {3202, 1},     {3203, 1},     {3300, 1},     {3301, 1},
    {3302, 0},      {3303, 0},      {4000, 256},    {4001, 192},   {4002, 128},   {4003, 64},    {4005, 1},
    {4100, 256},    {4101, 1},      {5000, 0},      {5001, 50},    {5002, 1200},  {5003, 1},     {5004, 300},
    {5010, 100},    {5011, 200},    {5012, 300},    {5013, 400},   {5014, 600},   {6000, 0},     {6001, 50},
    {6002, 1200},   {6003, 1},      {6004, 300},    {6010, 100},   {6011, 200},   {6012, 300},   {6013, 400},
    {6014, 600},    {7000, 0},      {7001, 50},     {7002, 1200},  {7003, 1},     {7004, 300},   {7010, 100},
    {7011, 200},    {7012, 300},    {7013, 400},    {7014, 600},   {8000, 2},     {8001, 100},   {8002, 600},
    {8003, 10},     {8004, 200},    {8010, 200},    {9000, 2},     {9001, 100},   {9002, 1200},  {9003, 100},
    {9004, 200},    {9010, 200},    {10000, 2},     {10001, 100},  {10002, 1200}, {10003, 100},  {10004, 200},
    {10010, 200},   {11000, 10},    {11001, 4096},  {11002, 0},    {11101, 75},   {11102, 1},    {11103, 30},
    {11104, 10},    {12000, 36},    {12003, 1000},  {12004, 25000}, {12050, 1},   {12060, 1},    {13000, 1},
    {13001, 1},     {13002, 0},     {13100, 1},     {13150, 1},    {13200, 0},    {13300, 0},    {13500, 0},
    {14000, 0},     {14010, 1},
};

// A pair whose value is text. It stays a plain pointer until BuildRecords packs it with
// SDKDefText; the texts are string literals, which live as long as the module.
struct TextPairC {
  int32_t key;
  const char* text;
};

// The page sizes, keys 3000 to 3012, are one text each with commas between name, width and length,
// and each measure carries its own unit: the A4 row gives 21.0cm across and 29.7cm along. Key 3106
// is missing between its neighbours because the feeder length comes from the model's row.
constexpr TextPairC kCommonTexts[] = {
    {3000, "Letter - 8.5 x 11 in,8.5in,11in"},
    {3001, "A4 - 210 x 297 mm,21.0cm,29.7cm"},
    {3002, "A5 - 148 x 210 mm,14.8cm,21.0cm"},
    {3003, "A6 - 105 x 148 mm,10.5cm,14.8cm"},
    {3004, "B5 (ISO) - 176 x 250 mm,17.6cm,25.0cm"},
    {3005, "B5 (JIS) - 182 x 257 mm,18.2cm,25.7cm"},
    {3006, "B6 (ISO) - 125 x 176 mm,12.5cm,17.6cm"},
    {3007, "B6 (JIS) - 128 x 182 mm,12.8cm,18.2cm"},
    {3008, "Executive - 7.25 x 10.5 in,7.25in,10.5in"},
    {3009, "Legal - 8.5 x 14 in,8.5in,14in"},
    {3010, "Letter - 8.5 x 11 in,8.5in,11in"},
    {3011, "Postcard - 100 x 148 mm,10.0cm,14.8cm"},
    {3012, "Custom,8.5in,11in"},
    {3100, "1"},
    {3102, "8.5"},
    {3104, "1"},
    {12001, "202020202020202020202020202020202020202020202020202020202020202020202020"},
    {12002, "100000001111100011111100000000000000"},
    {15000, "11.7in"},
};

// Per model: the section marker, the common pairs, the model's own three
// pairs (name, feeder length, source flags); then the end pair.
constexpr size_t kPairsPerModel = 1 + std::size(kCommonNumbers) + std::size(kCommonTexts) + 3;
// The sum is 1 marker, 114 numbers, 19 texts and 3 model pairs. A pair added or lost by accident
// stops the build here; a deliberate change to the lists must change this number too.
static_assert(kPairsPerModel == 137, "136 pairs and the section marker per model");
using RecordsC = std::array<SDKDefPair, std::size(kModels) * kPairsPerModel + 1>;

// Lays the sections one after another in a single flat array. With three models that is 3 x 137 =
// 411 entries and the end pair, 412 in all. Keys do not ascend within a section, since the texts
// from 3000 on follow number 14010 and the model's own pairs come last.
RecordsC BuildRecords() {
  RecordsC records{};
  // Runs on across the models and is not reset, so the sections begin at 0, 137 and 274.
  size_t at = 0;
  for (const ModelRecordC& model : kModels) {
    // The marker has to come first, because the pairs after it carry no model number of their own;
    // they belong to the section they stand in.
    records[at++] = {SDK_DEF_SECTION, static_cast<int32_t>(model.model)};
    // Each section gets its own copy of the common pairs, so a value that is later written for one
    // model leaves the other models' sections as they were.
    for (const SDKDefPair& pair : kCommonNumbers) records[at++] = pair;
    for (const TextPairC& text : kCommonTexts) records[at++] = SDKDefText(text.key, text.text);
    // These three pairs are the 3 in kPairsPerModel. A further pair per model needs that number
    // raised as well, or the writes would run past the end of the array.
    records[at++] = SDKDefText(14001, model.name);
    records[at++] = SDKDefText(3106, model.maxLength);
    records[at++] = {11100, static_cast<int32_t>(model.sourceFlags)};
  }
  // Here the index is 411, the last element, which the + 1 in RecordsC reserves; a reader that
  // walks the sections needs this pair to know where to stop.
  records[at] = {SDK_DEF_END, 0};
  return records;
}

// Built before the module is used, at load.
RecordsC records = BuildRecords();

}  // namespace

// The pointer is constant but the pairs behind it can be written, which the capability set-up
// relies on. They sit in the static array above, so nobody frees them. A const at namespace scope
// is private to its source file by default; the extern declaration in the header is what makes
// this one visible to the others.
SDKDefPair* const KRV400ConfigRecords = records.data();
