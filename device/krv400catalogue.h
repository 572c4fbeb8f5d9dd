// The driver's settings as data: for every setting its host number (0
// hidden), name, value type, index tags, the choice it offers with its
// default, whether it is saved, and the few fixed facts of its behaviour.
// The table is in member order, the order in which the driver builds and
// registers its settings. A setting whose choice or behaviour follows rules
// names no choice here (KRV400ChoiceKindC::Rule): its class gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The value type of a setting. A choice can hold only whole numbers and a text, so the Rat rows of
// the table all leave their choice to a rule.
enum class KRV400TypeC : uint8_t { Long, Rat, Text };

// The index tags of a setting: one value vector per combination of theirs.
enum class KRV400IndexC : uint8_t { None, Window, WindowSubWindow, Mode };

// The kind tells which members of KRV400ChoiceC carry meaning; the others keep their initial
// values and must not be read as part of the choice.
enum class KRV400ChoiceKindC : uint8_t {
  // Also what a default-built choice is, so a row that says nothing about its choice cannot pass
  // for a list or a range.
  Rule,     // the setting's class or the kit builds it
  // No limits are stored. For a number `defaultValue` stays 0 but is not the default.
  Any,      // any value; a text with `text` as its default, a number with its current value
  // Only the first `count` entries of `items` belong to the list. Switch(1) stores 0, 1, 0, 0 with
  // a count of 2, and reading all four would offer 0 three times.
  List,     // the whole numbers `items`, default `defaultValue`
  // A range can default to a whole vector: Range(0, 255, 0, 256) stands for 256 values, each 0 at
  // first and each allowed from 0 to 255.
  Range,    // `minimum` to `maximum` by `step`, `defaultCount` values of `defaultValue`
  // The text is the only option and so also the default; the preset panel's label is such a row.
  OneText,  // the one text `text`, translated
};

// This has to stay an aggregate. The helpers below fill it with designated initializers, which
// must name the members in the order declared here, so a constructor or a changed order would stop
// them compiling.
struct KRV400ChoiceC {
  KRV400ChoiceKindC kind = KRV400ChoiceKindC::Rule;
  // How many entries of `items` are in use; 0 for every kind but List.
  uint8_t count = 0;
  // Four is the longest list a row can hold, and UnitList() uses all of them. A longer one needs a
  // larger array here first, since surplus initializers do not compile.
  long items[4] = {};
  // The limits matter only for Range; in a List they stay 0 although the items may lie far from
  // it, as with One(8192).
  long minimum = 0;
  long maximum = 0;
  // No helper sets the step, so every range in the table runs over consecutive whole numbers.
  long step = 1;
  // Shared by List and Range. The helpers take it as given, so a new row has to name one of its
  // items or a number within its limits, as 57262 lies within 0 to 65535 for the server port.
  long defaultValue = 0;
  // Above 1 only for the gamma data rows, whose value is a table of 256 entries and not a single
  // number.
  long defaultCount = 1;
  // Not owned. The rows point it at string literals, which live as long as the program. Null means
  // that no text was given, which differs from the empty text that AnyText("") stores.
  const char* text = nullptr;
  bool translated = false;  // the default text is shown in the user's language
};

// Fixed facts of a setting's behaviour.
namespace KRV400FlagC {
// The flags are separate bits and may be combined with |. The Window row has 0x08 | 0x02 = 0x0A,
// so a reader has to test single bits and not compare the whole field. A new flag needs the next
// free bit, 0x10.
constexpr uint8_t None = 0;
// The image attributes that a scan announces go to the host but never
// overwrite the setting.
constexpr uint8_t NoPipelineValues = 0x01;
// Independent of whether the setting is saved: Crop is saved and ClearCounter is not, yet both
// carry this flag.
constexpr uint8_t NeverReadOnly = 0x02;
// Carried by DraftMode alone. That row is still saved and still has its place in the table, so the
// flag does not amount to removing the setting.
constexpr uint8_t NeverAvailable = 0x04;
// Shown to the host only while the scanner has what it needs: the kit
// decides the number.
constexpr uint8_t NumberByKit = 0x08;
}  // namespace KRV400FlagC

// The rows fill this by position, so changing the order of the members means changing every row.
// The last three members have defaults and may be left out, but only from the end:
// CustomPageSizeWidthInch needs its linked item 1125 and so spells out kNoFlags and 0 before it.
struct KRV400TagRowC {
  // The key for KRV400Row, compared character by character with case. Names have to be unique,
  // because the lookup stops at the first match and a second row of the same name would never be
  // found.
  const char* name;
  // Many rows share 0, so the number cannot serve as a key; the name does. Being 16 bits wide it
  // holds up to 65535, and a larger constant in a row does not compile.
  uint16_t number;
  // It has to agree with the choice: the lists and ranges belong to Long rows, and the rows with a
  // text belong to Text rows.
  KRV400TypeC type;
  // It decides how many value vectors a setting has, not how long each is. GammaDataGray has one
  // vector of 256 values, while Gamma has one vector of a single value for each mode.
  KRV400IndexC index;
  // Held by value, so the whole table is one constant, with nothing to build or free at run time.
  KRV400ChoiceC choice;
  // There is no default, so every row must state it. Related settings can differ: ImageWidth is
  // not saved but ImageWidthInch is, and Brightness is not while BrightnessManual is.
  bool persistent;
  // KRV400FlagC bits; a row that ends before this column has none.
  uint8_t flags = KRV400FlagC::None;
  // The number the dialogs' help knows it by; 0 for the kit's.
  uint32_t internalNumber = 0;
  // The dialog item shown and enabled with it; 0 for none.
  long linkedItem = 0;
};

namespace krv400catalogue {

// The empty braces take every member's initial value, which makes the kind Rule with no items and
// no text.
constexpr KRV400ChoiceC Rule() { return {}; }
// Used for numbers and for texts alike. `text` stays null here, so a Text row such as ScannerID
// names no default text.
constexpr KRV400ChoiceC Any() { return {.kind = KRV400ChoiceKindC::Any}; }
// The translation is off unless asked for. The new profile's name and description ask for it, so
// "[Default]" appears in the user's language; the empty defaults have nothing to translate.
constexpr KRV400ChoiceC AnyText(const char* text, bool translated = false) {
  return {.kind = KRV400ChoiceKindC::Any, .text = text, .translated = translated};
}
// Unlike AnyText, this has no switch for the translation: it is always on.
constexpr KRV400ChoiceC OneText(const char* text) {
  return {.kind = KRV400ChoiceKindC::OneText, .text = text, .translated = true};
}
// A list of one, which fixes the setting to that value. One(8192) gives a count of 1, items 8192,
// 0, 0, 0 and the default 8192.
constexpr KRV400ChoiceC One(long v) { return {.kind = KRV400ChoiceKindC::List, .count = 1, .items = {v}, .defaultValue = v}; }
// The argument only picks the default; the items are 0 and 1 either way. It has to be 0 or 1
// itself to be among them.
constexpr KRV400ChoiceC Switch(long defaultValue) {
  return {.kind = KRV400ChoiceKindC::List, .count = 2, .items = {0, 1}, .defaultValue = defaultValue};
}
// `step` is not a parameter and stays 1. Without a fourth argument the setting holds a single
// value, so Range(0, 100000, 3600) is one number that starts at 3600.
constexpr KRV400ChoiceC Range(long minimum, long maximum, long defaultValue, long defaultCount = 1) {
  return {.kind = KRV400ChoiceKindC::Range,
          .minimum = minimum,
          .maximum = maximum,
          .defaultValue = defaultValue,
          .defaultCount = defaultCount};
}
// Made for the Units row alone: the whole numbers 0 to 3, starting at 1.
constexpr KRV400ChoiceC UnitList() {
  return {.kind = KRV400ChoiceKindC::List, .count = 4, .items = {0, 1, 2, 3}, .defaultValue = 1};
}

// The short names from here to kNoFlags keep each row of the table on one line with its columns
// aligned.
constexpr KRV400TypeC L = KRV400TypeC::Long;
constexpr KRV400TypeC R = KRV400TypeC::Rat;
// The letter stands for Text, not for the choice Any(): a row may have type A and a choice made by
// a rule.
constexpr KRV400TypeC A = KRV400TypeC::Text;
// For the index column only. The flags column has kNoFlags, and as the index is an enum class,
// swapping the two does not compile.
constexpr KRV400IndexC kNone = KRV400IndexC::None;
// SubWindowCount is the one row with it: each window has its own number of subwindows.
constexpr KRV400IndexC kByWindow = KRV400IndexC::Window;
// The positions and sizes of the image use it, both the whole-number rows and the ones in inches,
// so that each subwindow of each window has its own area.
constexpr KRV400IndexC kByArea = KRV400IndexC::WindowSubWindow;
// Gives UnsharpMaskCheckbox and Gamma a separate value per mode, so switching one on in one mode
// leaves the others as they were.
constexpr KRV400IndexC kByMode = KRV400IndexC::Mode;
// Named constants in place of true and false, so that the column can be read without looking up
// the member order.
constexpr bool kSaved = true;
constexpr bool kNotSaved = false;
// Set on the resolutions, on the scan and data orientation and on the image's position and size
// rows. What a scan reports for one page therefore does not replace what was chosen for the next.
constexpr uint8_t kNoPipe = KRV400FlagC::NoPipelineValues;
constexpr uint8_t kWritable = KRV400FlagC::NeverReadOnly;
constexpr uint8_t kHiddenControls = KRV400FlagC::NeverAvailable;
// Used by PlatenLength and Window. Their rows still name a host number, 1291 and 1690, but a
// reader has to heed the flag before taking that number as shown.
constexpr uint8_t kKitNumber = KRV400FlagC::NumberByKit;
constexpr uint8_t kNoFlags = KRV400FlagC::None;
// One entry for each 8-bit level, 0 to 255. The gamma data rows use it as the length of their
// default and the gamma length rows as their only value, so the two cannot drift apart when it
// changes.
constexpr long kGammaTableSize = 256;

// clang-format off
inline constexpr KRV400TagRowC kRows[] = {
    // name                            number  type index    choice, default                        saved      flags         internal     linked
    {"Manufacturer",                   5980, A, kNone,     Any(),                                  kNotSaved},
    {"ScannerModel",                   5981, A, kNone,     Any(),                                  kNotSaved},
    {"NetworkSocketHandle",            5790, L, kNone,     Any(),                                  kNotSaved},
    {"NetworkSocketTimeout",           5791, L, kNone,     Any(),                                  kNotSaved},
    {"NetworkConnectionInfo",          5748, A, kNone,     AnyText(""),                            kNotSaved},
    {"NetworkYieldProc",               5824, L, kNone,     Any(),                                  kNotSaved},
    {"NetworkYieldProcParam",          5825, L, kNone,     Any(),                                  kNotSaved},
    {"NetworkNetworkConfig",           5826, A, kNone,     Rule(),                                 kNotSaved},
    {"NetworkLocalConfig",             5827, A, kNone,     Rule(),                                 kNotSaved},
    {"NetworkSharedConfig",            5828, A, kNone,     Rule(),                                 kNotSaved},
    {"NetworkNetworkSelected",            0, L, kNone,     Switch(0),                              kNotSaved},
    {"NetworkLocalSelected",              0, L, kNone,     Switch(0),                              kNotSaved},
    {"NetworkSharedSelected",             0, L, kNone,     Switch(0),                              kNotSaved},
    {"NetworkAddServerType",           5835, L, kNone,     Switch(0),                              kNotSaved, kNoFlags,     0x100200},
    {"NetworkAddServerName",           5836, A, kNone,     AnyText(""),                            kNotSaved, kNoFlags,     0x100201},
    {"NetworkAddServerIP",             5837, A, kNone,     AnyText(""),                            kNotSaved, kNoFlags,     0x100202},
    {"NetworkAddServerPort",           5838, L, kNone,     Range(0, 65535, 57262),                 kNotSaved, kNoFlags,     0x100203},
    {"NetworkAddShareName",            5829, A, kNone,     AnyText(""),                            kNotSaved},
    {"NetworkAddUserName",             5830, A, kNone,     AnyText(""),                            kNotSaved},
    {"NetworkAddTimeout",              5831, L, kNone,     Range(0, 100000, 3600),                 kNotSaved},
    {"NetworkPortNumberText",             0, A, kNone,     AnyText("&Port Number:"),               kNotSaved, kNoFlags,     0x100203},
    {"NetworkDisableNetworking",       5834, L, kNone,     Rule(),                                 kNotSaved},
    {"NetworkDisableNetworkingDialog",    0, L, kNone,     One(0),                                 kNotSaved},
    {"NetworkIPText",                     0, A, kNone,     AnyText("IP &Address (A.B.C.D Format):"), kNotSaved, kNoFlags,   0x100202},
    {"NetworkAddServerIPTovak",           0, A, kNone,     AnyText(""),                            kNotSaved},
    {"NetworkNetworkConfigTovak",         0, A, kNone,     Rule(),                                 kNotSaved},
    {"NetworkNetworkSelectedTovak",       0, L, kNone,     Switch(0),                              kNotSaved},
    {"ProfileNewName",                 5647, A, kNone,     AnyText("[Default]", true),             kNotSaved},
    {"ProfileNewDescription",          5649, A, kNone,     AnyText("Default settings.", true),     kSaved},
    {"ProfileNameSelect",              5651, A, kNone,     Rule(),                                 kSaved},
    {"ProfileReadOnlyName",               0, A, kNone,     Rule(),                                 kNotSaved},
    {"ProfileDialogUpdate",               0, L, kNone,     Switch(0),                              kNotSaved},
    {"ProfileNameSelectUpdate",           0, L, kNone,     Switch(0),                              kNotSaved},
    {"ProfileUnprotectedEnabler",         0, L, kNone,     Switch(0),                              kNotSaved},
    {"SupportsCitrix",                 5923, L, kNone,     One(1),                                 kNotSaved},
    {"NotUsingCitrix",                    0, L, kNone,     Rule(),                                 kNotSaved},
    {"ChoiceModification",             5853, L, kNone,     One(1),                                 kNotSaved},
    {"PresetPanelLabel",                  0, A, kNone,     OneText("Preset:"),                     kNotSaved},
    {"ScannerConnected",               5928, L, kNone,     Switch(1),                              kNotSaved},
    {"Configurations",                 1536, A, kNone,     Rule(),                                 kNotSaved},
    {"ScannerID",                      1290, A, kNone,     Any(),                                  kNotSaved},
    {"Rescan",                            0, L, kNone,     Rule(),                                 kNotSaved},
    {"DefaultPageSize",                1538, A, kNone,     Rule(),                                 kNotSaved},
    {"Config_1",                       1537, A, kNone,     Rule(),                                 kNotSaved},
    {"PlatenLength",                   1291, L, kNone,     Rule(),                                 kNotSaved, kKitNumber},
    {"Feeder",                         1283, L, kNone,     Rule(),                                 kNotSaved},
    {"ScanType",                       1300, L, kNone,     Rule(),                                 kSaved},
    {"ScanAhead",                      1293, L, kNone,     Switch(0),                              kNotSaved},
    {"ScanAheadMaxPages",              1404, L, kNone,     Rule(),                                 kNotSaved},
    {"ScanAheadPages",                 1301, L, kNone,     Any(),                                  kNotSaved},
    {"Window",                         1690, L, kNone,     Rule(),                                 kNotSaved, kKitNumber | kWritable},
    {"SubWindow",                      1709, L, kNone,     One(0),                                 kNotSaved},
    {"SubWindowCount",                 1711, L, kByWindow, Rule(),                                 kSaved},
    {"WindowCountFront",               1708, L, kNone,     Rule(),                                 kSaved,    kWritable},
    {"WindowCountBack",                1707, L, kNone,     Rule(),                                 kSaved,    kWritable},
    {"PageSize",                       1294, A, kNone,     Rule(),                                 kSaved},
    {"CustomPageSizeWidthInch",        5844, R, kNone,     Rule(),                                 kSaved,    kNoFlags,     0,           1125},
    {"CustomPageSizeLengthInch",       5845, R, kNone,     Rule(),                                 kSaved,    kNoFlags,     0,           1128},
    {"XResolution",                     282, R, kNone,     Rule(),                                 kSaved,    kNoPipe},
    {"YResolution",                     283, R, kNone,     Rule(),                                 kSaved,    kNoPipe},
    {"ScanOrientation",                 275, L, kNone,     Rule(),                                 kSaved,    kNoPipe},
    {"DataOrientation",                 276, L, kNone,     Rule(),                                 kSaved,    kNoPipe},
    {"PageOrientation",                   0, L, kNone,     Rule(),                                 kNotSaved, kNoFlags,     0xFFFF042B},
    {"FeedOrientation",                   0, L, kNone,     Rule(),                                 kNotSaved, kNoFlags,     0xFFFF042C},
    {"TotalOrientation",                  0, L, kNone,     Rule(),                                 kNotSaved},
    {"SnapCoords",                        0, L, kNone,     Switch(1),                              kSaved,    kWritable},
    {"Units",                           296, L, kNone,     UnitList(),                             kSaved,    kWritable},
    {"XPosition",                       286, L, kByArea,   Rule(),                                 kNotSaved, kNoPipe},
    {"YPosition",                       287, L, kByArea,   Rule(),                                 kNotSaved, kNoPipe},
    {"ImageWidth",                      256, L, kByArea,   Rule(),                                 kNotSaved, kNoPipe},
    {"ImageLength",                     257, L, kByArea,   Rule(),                                 kNotSaved, kNoPipe},
    {"XPositionInch",                     0, R, kByArea,   Rule(),                                 kSaved,    kNoPipe},
    {"YPositionInch",                     0, R, kByArea,   Rule(),                                 kSaved,    kNoPipe},
    {"ImageWidthInch",                    0, R, kByArea,   Rule(),                                 kSaved,    kNoPipe},
    {"ImageLengthInch",                   0, R, kByArea,   Rule(),                                 kSaved,    kNoPipe},
    {"Mode",                              0, L, kNone,     Rule(),                                 kNotSaved, kNoFlags,     0x100000},
    {"Dither",                         1280, A, kNone,     Rule(),                                 kSaved,    kWritable},
    {"SamplesPerPixel",                 277, L, kNone,     Rule(),                                 kSaved},
    {"BitsPerSample",                   258, L, kNone,     Rule(),                                 kSaved},
    {"PhotoMetric",                     262, L, kNone,     Rule(),                                 kSaved},
    {"Compression",                     259, L, kNone,     Rule(),                                 kNotSaved},
    {"PlanarConfiguration",             284, L, kNone,     Rule(),                                 kNotSaved},
    {"FillOrder",                       266, L, kNone,     Rule(),                                 kNotSaved},
    {"JpegQFactor",                    5002, L, kNone,     Rule(),                                 kSaved,    kNoFlags,     0xFFFF0476},
    {"UIAutoBrightnessContrast",          0, L, kNone,     Switch(0),                              kNotSaved},
    {"BrightnessAuto",                    0, L, kNone,     Switch(0),                              kSaved},
    {"BrightnessManual",                  0, L, kNone,     Rule(),                                 kSaved,    kNoFlags,     0x502},
    {"Brightness",                     1282, L, kNone,     Rule(),                                 kNotSaved, kNoFlags,     0x502,       1071},
    {"ContrastAuto",                      0, L, kNone,     Switch(0),                              kSaved},
    {"ContrastManual",                    0, L, kNone,     Rule(),                                 kSaved},
    {"Contrast",                       1281, L, kNone,     Rule(),                                 kNotSaved, kNoFlags,     0,           1070},
    {"PreviewResolution",              5373, R, kNone,     Rule(),                                 kNotSaved},
    {"PreviewMode",                    5411, L, kNone,     Rule(),                                 kSaved},
    {"PreviewSpeed",                      0, L, kNone,     Switch(1),                              kSaved},
    {"PreviewCallback",                1681, L, kNone,     Any(),                                  kNotSaved},
    {"MoreSettings",                   1298, L, kNone,     Rule(),                                 kNotSaved},
    {"ExtendedDialog",                 1680, L, kNone,     Rule(),                                 kNotSaved},
    {"YieldProc",                      1299, L, kNone,     Any(),                                  kNotSaved},
    {"UseOldAffects",                  5374, L, kNone,     Switch(1),                              kNotSaved},
    {"Bufsize",                        1287, L, kNone,     One(8192),                              kNotSaved},
    {"MaxTime",                        1285, L, kNone,     One(10),                                kNotSaved},
    {"Bell",                           1288, L, kNone,     One(0),                                 kNotSaved},
    {"NopageTimeout",                  5361, L, kNone,     Rule(),                                 kSaved},
    {"MaxPages",                       1284, L, kNone,     Rule(),                                 kNotSaved},
    {"FilterEnabled",                  5409, L, kNone,     Switch(0),                              kSaved},
    {"FilterParameters",               5408, A, kNone,     AnyText(""),                            kSaved},
    {"FilterConfigureDlg",             5410, L, kNone,     Rule(),                                 kNotSaved},
    {"CopyrightInfo",                     0, A, kNone,     Rule(),                                 kNotSaved, kWritable},
    {"UnsharpMaskCheckbox",               0, L, kByMode,   Switch(0),                              kSaved},
    {"Gamma",                          1295, L, kByMode,   Switch(0),                              kSaved},
    {"GammaGrayDownloadSupported",        0, L, kNone,     Rule(),                                 kNotSaved, kWritable},
    {"GammaRedDownloadSupported",         0, L, kNone,     Rule(),                                 kNotSaved, kWritable},
    {"GammaBlueDownloadSupported",        0, L, kNone,     Rule(),                                 kNotSaved, kWritable},
    {"GammaGreenDownloadSupported",       0, L, kNone,     Rule(),                                 kNotSaved, kWritable},
    {"GammaDataGray",                  1387, L, kNone,     Range(0, 255, 0, kGammaTableSize),      kSaved},
    {"GammaLengthGray",                1371, L, kNone,     One(kGammaTableSize),                   kSaved},
    {"GammaDataRed",                   1384, L, kNone,     Range(0, 255, 0, kGammaTableSize),      kSaved},
    {"GammaLengthRed",                 1368, L, kNone,     One(kGammaTableSize),                   kSaved},
    {"GammaDataGreen",                 1385, L, kNone,     Range(0, 255, 0, kGammaTableSize),      kSaved},
    {"GammaLengthGreen",               1369, L, kNone,     One(kGammaTableSize),                   kSaved},
    {"GammaDataBlue",                  1386, L, kNone,     Range(0, 255, 0, kGammaTableSize),      kSaved},
    {"GammaLengthBlue",                1370, L, kNone,     One(kGammaTableSize),                   kSaved},
    {"Threshold",                     30577, L, kNone,     Rule(),                                 kSaved,    kNoFlags,     0xFFFF0429},
    {"DropoutColor",                   1410, L, kNone,     Rule(),                                 kSaved},
    {"DraftMode",                         0, L, kNone,     Switch(0),                              kSaved,    kHiddenControls},
    {"DFDetectLengthEnable",              0, L, kNone,     Switch(0),                              kNotSaved},
    {"OverScan",                          0, L, kNone,     Switch(0),                              kNotSaved},
    {"Deskew",                         1110, L, kNone,     Switch(0),                              kSaved},
    {"Crop",                           5718, L, kNone,     Switch(0),                              kSaved,    kWritable},
    {"DetectPageSize",                 1403, L, kNone,     Switch(0),                              kNotSaved},
    {"ScannerBitsPerPixel",               0, L, kNone,     Rule(),                                 kNotSaved, kWritable},
    {"ClearCounter",                      0, L, kNone,     Any(),                                  kNotSaved, kWritable},
    {"DoubleFeedDetection",            5048, L, kNone,     Switch(0),                              kSaved,    kNoFlags,     0,           1133},
    {"DFDetectPaperThickness",         5368, L, kNone,     Switch(0),                              kSaved,    kWritable,    0,           1134},
    {"RollerText",                        0, L, kNone,     One(0),                                 kNotSaved},
    {"CounterString",                     0, L, kNone,     One(0),                                 kNotSaved},
    {"ShowAgainLater",                    0, L, kNone,     Switch(1),                              kSaved},
};
// clang-format on

constexpr bool SameName(const char* a, std::string_view b) { return std::string_view(a) == b; }

}  // namespace krv400catalogue

// Taken from the table itself, so adding or removing a row needs no count to be updated.
inline constexpr std::size_t KRV400_CATALOGUE_SIZE = std::size(krv400catalogue::kRows);

// The row of a setting by its name; a name the table lacks does not compile.
consteval const KRV400TagRowC& KRV400Row(std::string_view name) {
  // The search runs from the top for every lookup, but only in the compiler, so it costs nothing
  // at run time. The result refers to the table's own row, not to a copy, and stays valid for the
  // whole program.
  for (const KRV400TagRowC& row : krv400catalogue::kRows)
    if (krv400catalogue::SameName(row.name, name)) return row;
  // Nothing is ever thrown at run time. A consteval call has to be a constant expression and a
  // throw cannot be part of one, so getting here is a compile error: KRV400Row("Crop") compiles,
  // KRV400Row("crop") does not.
  throw "no such setting in the catalogue";
}
