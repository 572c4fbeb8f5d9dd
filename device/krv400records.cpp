// The capability table of the three models: one record per model in the
// framework's table format. The three records differ only in the model
// name, the longest custom page and the scan sources.
#include <array>
#include <cstddef>
#include <iterator>

#include "device/krv400.h"

namespace {

// Expands one base record into a table for the three models. ForModel swaps in a model's own value
// where the models differ, and BuildTable lays out the result: a pair that opens the model's
// section, its 136 entries, then the next section, and one end pair after the last. The sizes are
// fixed at compile time; the table is filled at static initialisation and handed out through
// KRV400ConfigRecords.
struct RecordEntry {
  int32_t key;
  int32_t number;
  const char* text;  // a text entry when set
};

// The null text marks a number: BuildTable looks at the pointer, not at the key.
constexpr RecordEntry N(int32_t key, int32_t number) { return {key, number, nullptr}; }
constexpr RecordEntry T(int32_t key, const char* text) { return {key, 0, text}; }

// The keys in which the models differ.
constexpr int32_t kModelNameKey = 14001;
constexpr int32_t kCustomMaxLengthKey = 3106;
constexpr int32_t kSourcesKey = 11100;

// The KR-2400's record; the others replace the three keys above.
// clang-format off
constexpr RecordEntry kBaseRecord[] = {
    N(999, 65535),
    N(1000, 1), N(1001, 1), N(1002, 1), N(1003, 1), N(1004, 1), N(1007, 0), N(1008, 0),
    N(1100, 1), N(1101, 1), N(1102, 1), N(1103, 1), N(1104, 1), N(1105, 128), N(1107, 0), N(1108, 0),
    N(1200, 1), N(1201, 1), N(1202, 1), N(1203, 2), N(1204, 1), N(1205, 128), N(1206, 1), N(1207, 0),
    N(1208, 0),
    T(3000, "Letter - 8.5 x 11 in,8.5in,11in"),
    T(3001, "A4 - 210 x 297 mm,21.0cm,29.7cm"),
    T(3002, "A5 - 148 x 210 mm,14.8cm,21.0cm"),
    T(3003, "A6 - 105 x 148 mm,10.5cm,14.8cm"),
    T(3004, "B5 (ISO) - 176 x 250 mm,17.6cm,25.0cm"),
    T(3005, "B5 (JIS) - 182 x 257 mm,18.2cm,25.7cm"),
    T(3006, "B6 (ISO) - 125 x 176 mm,12.5cm,17.6cm"),
    T(3007, "B6 (JIS) - 128 x 182 mm,12.8cm,18.2cm"),
    T(3008, "Executive - 7.25 x 10.5 in,7.25in,10.5in"),
    T(3009, "Legal - 8.5 x 14 in,8.5in,14in"),
    T(3010, "Letter - 8.5 x 11 in,8.5in,11in"),
    T(3011, "Postcard - 100 x 148 mm,10.0cm,14.8cm"),
    T(3012, "Custom,8.5in,11in"),
    T(3100, "1"), N(3101, 0), T(3102, "8.5"), N(3103, 0), T(3104, "1"), N(3105, 0), T(kCustomMaxLengthKey, "11.7"),
    N(3107, 0),
    N(3200, 1), N(3201, 8), N(3202, 1), N(3203, 1),
    N(3300, 1), N(3301, 1), N(3302, 0), N(3303, 0),
    N(4000, 256), N(4001, 192), N(4002, 128), N(4003, 64), N(4005, 1),
    N(4100, 256), N(4101, 1),
    N(5000, 0), N(5001, 50), N(5002, 1200), N(5003, 1), N(5004, 300),
    N(5010, 100), N(5011, 200), N(5012, 300), N(5013, 400), N(5014, 600),
    N(6000, 0), N(6001, 50), N(6002, 1200), N(6003, 1), N(6004, 300),
    N(6010, 100), N(6011, 200), N(6012, 300), N(6013, 400), N(6014, 600),
    N(7000, 0), N(7001, 50), N(7002, 1200), N(7003, 1), N(7004, 300),
    N(7010, 100), N(7011, 200), N(7012, 300), N(7013, 400), N(7014, 600),
    N(8000, 2), N(8001, 100), N(8002, 600), N(8003, 10), N(8004, 200), N(8010, 200),
    N(9000, 2), N(9001, 100), N(9002, 1200), N(9003, 100), N(9004, 200), N(9010, 200),
    N(10000, 2), N(10001, 100), N(10002, 1200), N(10003, 100), N(10004, 200), N(10010, 200),
    N(11000, 10), N(11001, 4096), N(11002, 0),
    N(kSourcesKey, 1), N(11101, 75), N(11102, 1), N(11103, 30), N(11104, 10),
    N(12000, 36),
    T(12001, "202020202020202020202020202020202020202020202020202020202020202020202020"),
    T(12002, "100000001111100011111100000000000000"),
    N(12003, 1000), N(12004, 25000),
    N(12050, 1), N(12060, 1),
    N(13000, 1), N(13001, 1), N(13002, 0), N(13100, 1), N(13150, 1), N(13200, 0), N(13300, 0), N(13500, 0),
    N(14000, 0), T(kModelNameKey, "KR-2400"), N(14010, 1),
    T(15000, "11.7in"),
};
// clang-format on
constexpr size_t kRecordPairs = std::size(kBaseRecord);
// Stops the build when an entry is added or lost by accident, so a wanted change must alter this
// number too. A key written twice in place of another goes unnoticed.
static_assert(kRecordPairs == 136);

struct ModelRecord {
  long model;
  const char* name;
  const char* customMaxLength;
  int32_t sources;
};

// The rows give the order of the sections. Change a differing value here and not in the base
// record, whose value is overwritten for every model.
constexpr ModelRecord kModels[] = {
    {KRV_MODEL_2400, "KR-2400", "11.7", 1},
    {KRV_MODEL_3400, "KR-3400", "40", 1205},
    {KRV_MODEL_4400, "KR-4400", "40", 1205},
};
// One section pair and 136 entries for each model, and one end pair: 3 * (1 + 136) + 1 = 412.
constexpr size_t kTablePairs = std::size(kModels) * (1 + kRecordPairs) + 1;

// Keeps the key and its position and replaces the value: for the KR-3400, key 3106 goes from
// "11.7" to "40" and key 11100 from 1 to 1205. A key must stand in the base record to be replaced.
RecordEntry ForModel(const RecordEntry& entry, const ModelRecord& model) {
  switch (entry.key) {
    case kModelNameKey:
      return T(entry.key, model.name);
    case kCustomMaxLengthKey:
      return T(entry.key, model.customMaxLength);
    case kSourcesKey:
      return N(entry.key, model.sources);
    default:
      return entry;
  }
}

std::array<SDKDefPair, kTablePairs> BuildTable() {
  std::array<SDKDefPair, kTablePairs> table{};
  size_t at = 0;
  for (const ModelRecord& model : kModels) {
    table[at++] = SDKDefPair{SDK_DEF_SECTION, static_cast<int32_t>(model.model)};
    for (const RecordEntry& base : kBaseRecord) {
      const RecordEntry entry = ForModel(base, model);
      table[at++] = entry.text ? SDKDefText(entry.key, entry.text) : SDKDefPair{entry.key, entry.number};
    }
  }
  // Here at is 3 * 137 = 411, the last of the 412 slots.
  table[at] = SDKDefPair{SDK_DEF_END, 0};
  return table;
}

// Not const, because the pointer below gives out writable pairs. Static initialisers of other
// source files have no guaranteed order against this one.
std::array<SDKDefPair, kTablePairs> records = BuildTable();

}  // namespace

// Points into records and carries no length, so a reader has to stop at the SDK_DEF_END pair.
SDKDefPair* const KRV400ConfigRecords = records.data();
