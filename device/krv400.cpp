// The driver class, the factory that the host's open message calls, and the
// module entry that keeps the module's instance handle for its resources.
#include "device/krv400.h"

#include <array>
#include <memory>

#include "win32/module.h"

namespace {

using List = SDKTagNetworkSelectedC::List;

const SDKLongC kServerTypes[] = {0, 1};
const SDKLongC kCitrixSupported[] = {1};
constexpr long kServerByName = 0;
constexpr bool kByName = true;
constexpr bool kByAddress = false;
constexpr long kMaxPort = 65535;
constexpr long kDefaultPort = 57262;
constexpr long kMaxAddTimeout = 100000;
constexpr long kDefaultAddTimeout = 3600;
// The help numbers of the entry's fields; a label shares its field's.
constexpr uint32_t kServerTypeHelp = 0x100200;
constexpr uint32_t kServerNameHelp = 0x100201;
constexpr uint32_t kServerAddressHelp = 0x100202;
constexpr uint32_t kServerPortHelp = 0x100203;

}  // namespace

KRV400DriverC::KRV400DriverC()
    : networkSocketHandle_(*this, {5790, "NetworkSocketHandle", false}),
      networkSocketTimeout_(*this, {5791, "NetworkSocketTimeout", false}),
      networkConnectionInfo_(*this, {5748, "NetworkConnectionInfo", false}, ""),
      networkYieldProc_(*this, {5824, "NetworkYieldProc", false}),
      networkYieldProcParam_(*this, {5825, "NetworkYieldProcParam", false}),
      networkNetworkSelected_(*this, List::Network),
      networkLocalSelected_(*this, List::Local),
      networkSharedSelected_(*this, List::Shared),
      networkAddServerType_(*this, {5835, "NetworkAddServerType", false, kServerTypeHelp}, kServerTypes,
                            kServerByName),
      networkAddServerName_(networkAddServerType_, kByName, *this,
                            KRV400TagDeclC{5836, "NetworkAddServerName", false, kServerNameHelp}, ""),
      networkAddServerIP_(networkAddServerType_, kByAddress, *this,
                          KRV400TagDeclC{5837, "NetworkAddServerIP", false, kServerAddressHelp}, ""),
      networkAddServerPort_(networkAddServerType_, kByAddress, *this,
                            KRV400TagDeclC{5838, "NetworkAddServerPort", false, kServerPortHelp}, 0, kMaxPort, 1,
                            kDefaultPort),
      networkAddShareName_(*this, {5829, "NetworkAddShareName", false}, ""),
      networkAddUserName_(*this, {5830, "NetworkAddUserName", false}, ""),
      networkAddTimeout_(*this, {5831, "NetworkAddTimeout", false}, 0, kMaxAddTimeout, 1, kDefaultAddTimeout),
      networkPortNumberText_(networkAddServerType_, kByAddress, *this,
                             KRV400TagDeclC{0, "NetworkPortNumberText", false, kServerPortHelp}, "&Port Number:"),
      networkDisableNetworking_(*this),
      networkDisableNetworkingDialog_(*this),
      networkIPText_(networkAddServerType_, kByAddress, *this,
                     KRV400TagDeclC{0, "NetworkIPText", false, kServerAddressHelp}, "IP &Address (A.B.C.D Format):"),
      supportsCitrix_(*this, {5923, "SupportsCitrix", false}, kCitrixSupported, 1),
      notUsingCitrix_(*this),
      configurations_(*this),
      scannerId_(*this),
      rescan_(*this),
      config1_(*this) {}

KRV400DriverC::~KRV400DriverC() = default;

SDKDefPair* KRV400DriverC::GetConfigRecords() { return KRV400ConfigRecords; }

std::unique_ptr<SDKDriverBaseC> CreateDriver() { return std::make_unique<KRV400DriverC>(); }

// Loading the module touches no thread, file, setting or device.
extern "C" ZEFWIN_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) SDKDriverBaseC::SetInstance(instance);
  return TRUE;
}

// ---- The capability table ----

namespace {

struct ModelRecordC {
  long model;
  const char* name;
  const char* maxLength;  // inches the feeder takes along the feed
  long sourceFlags;
};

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

struct TextPairC {
  int32_t key;
  const char* text;
};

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
static_assert(kPairsPerModel == 137, "136 pairs and the section marker per model");
using RecordsC = std::array<SDKDefPair, std::size(kModels) * kPairsPerModel + 1>;

RecordsC BuildRecords() {
  RecordsC records{};
  size_t at = 0;
  for (const ModelRecordC& model : kModels) {
    records[at++] = {SDK_DEF_SECTION, static_cast<int32_t>(model.model)};
    for (const SDKDefPair& pair : kCommonNumbers) records[at++] = pair;
    for (const TextPairC& text : kCommonTexts) records[at++] = SDKDefText(text.key, text.text);
    records[at++] = SDKDefText(14001, model.name);
    records[at++] = SDKDefText(3106, model.maxLength);
    records[at++] = {11100, static_cast<int32_t>(model.sourceFlags)};
  }
  records[at] = {SDK_DEF_END, 0};
  return records;
}

// Built before the module is used, at load.
RecordsC records = BuildRecords();

}  // namespace

SDKDefPair* const KRV400ConfigRecords = records.data();
