// The interface's setting names by host number, in number order.
#include "host/tagnames.h"

#include <strings.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace zefhost {

namespace {

// Translates between setting numbers and names over one constant table, in both directions. Number
// to name is a binary search that relies on the table's order; name to number walks the table from
// the front, since the names are not sorted. Nothing here changes at run time, so the two lookups
// can be called in any order.
struct NamedTag {
  uint16_t number;
  const char* name;
};

// Rows must stay in ascending number order with no number twice: a row out of place can make
// TagName miss it or its neighbours, while TagNumber would still find it.
constexpr NamedTag kNamedTags[] = {
    {256, "ImageWidth"}, {257, "ImageLength"}, {258, "BitsPerSample"}, {259, "Compression"}, {262, "PhotoMetric"},
    {266, "FillOrder"}, {275, "ScanOrientation"}, {276, "DataOrientation"}, {277, "SamplesPerPixel"},
    {282, "XResolution"}, {283, "YResolution"}, {284, "PlanarConfiguration"}, {286, "XPosition"}, {287, "YPosition"},
    {296, "Units"}, {1110, "Deskew"}, {1280, "Dither"}, {1281, "Contrast"}, {1282, "Brightness"}, {1283, "Feeder"},
    {1284, "MaxPages"}, {1285, "MaxTime"}, {1287, "Bufsize"}, {1288, "Bell"}, {1290, "ScannerID"},
    {1291, "PlatenLength"}, {1293, "ScanAhead"}, {1294, "PageSize"}, {1295, "Gamma"}, {1298, "MoreSettings"},
    {1299, "YieldProc"}, {1300, "ScanType"}, {1301, "ScanAheadPages"}, {1368, "GammaLengthRed"},
    {1369, "GammaLengthGreen"}, {1370, "GammaLengthBlue"}, {1371, "GammaLengthGray"}, {1384, "GammaDataRed"},
    {1385, "GammaDataGreen"}, {1386, "GammaDataBlue"}, {1387, "GammaDataGray"}, {1403, "DetectPageSize"},
    {1404, "ScanAheadMaxPages"}, {1410, "DropoutColor"}, {1536, "Configurations"}, {1537, "Config_1"},
    {1538, "DefaultPageSize"}, {1680, "ExtendedDialog"}, {1681, "PreviewCallback"}, {1690, "Window"},
    {1707, "WindowCountBack"}, {1708, "WindowCountFront"}, {1709, "SubWindow"}, {1711, "SubWindowCount"},
    {5002, "JpegQFactor"}, {5048, "DoubleFeedDetection"}, {5361, "NopageTimeout"}, {5368, "DFDetectPaperThickness"},
    {5373, "PreviewResolution"}, {5374, "UseOldAffects"}, {5408, "FilterParameters"}, {5409, "FilterEnabled"},
    {5410, "FilterConfigureDlg"}, {5411, "PreviewMode"}, {5647, "ProfileNewName"}, {5649, "ProfileNewDescription"},
    {5651, "ProfileNameSelect"}, {5718, "Crop"}, {5748, "NetworkConnectionInfo"}, {5790, "NetworkSocketHandle"},
    {5791, "NetworkSocketTimeout"}, {5824, "NetworkYieldProc"}, {5825, "NetworkYieldProcParam"},
    {5826, "NetworkNetworkConfig"}, {5827, "NetworkLocalConfig"}, {5828, "NetworkSharedConfig"},
    {5829, "NetworkAddShareName"}, {5830, "NetworkAddUserName"}, {5831, "NetworkAddTimeout"},
    {5834, "NetworkDisableNetworking"}, {5835, "NetworkAddServerType"}, {5836, "NetworkAddServerName"},
    {5837, "NetworkAddServerIP"}, {5838, "NetworkAddServerPort"}, {5844, "CustomPageSizeWidthInch"},
    {5845, "CustomPageSizeLengthInch"}, {5853, "ChoiceModification"}, {5923, "SupportsCitrix"},
    {5928, "ScannerConnected"}, {5980, "Manufacturer"}, {5981, "ScannerModel"}, {30577, "Threshold"},
};

}  // namespace

// The pointer returned is to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* TagName(uint16_t number) {
  // Finds the first row whose number is not below the one asked for: 258 lands on its own row, 260
  // on the row of 262, and 40000 on the end.
  const auto found = std::lower_bound(std::begin(kNamedTags), std::end(kNamedTags), number,
                                      [](const NamedTag& t, uint16_t n) { return t.number < n; });
  // The end test has to come first, as the end must not be dereferenced. For 260 the row found
  // holds 262, so the answer is null.
  return found != std::end(kNamedTags) && found->number == number ? found->name : nullptr;
}

std::optional<uint16_t> TagNumber(std::string_view name) {
  // A string_view need not end in a null character, which strcasecmp requires, hence the copy.
  const std::string wanted(name);
  // Whole names are compared, so "gamma" gives 1295 and not 1368, the number of "GammaLengthRed".
  for (const NamedTag& t : kNamedTags)
    if (strcasecmp(t.name, wanted.c_str()) == 0) return t.number;
  // An empty name also ends here, as no row has one.
  return std::nullopt;
}

}  // namespace zefhost
