// Every session byte, command reply and data block the scanner produces in
// the command sequences a driver runs (start, scan, paper check, counters,
// roller reset), byte for byte, over each of the scanner's three ways in.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/para.h"

namespace simtest {
namespace {

Bytes Cmd(std::string_view word, size_t length) { return CommandBytes(word, length); }
Bytes Head(std::string_view word, size_t length, std::string_view tokens = {}) {
  return ReplyBytes(word, length, tokens);
}

const std::string kInfo3400 =
    "#PRDh010KR-3400         #VERh0041.02#ADFTYPEFEED#ADFALGNCNTR#ADFAREAi0000850i0001400#ADFAMINi0000197i0000291"
    "#ADFAMAXi0000850i0001400#ADFRESOi0000600#FB AREAi0000850i0001100#FB RESOi0000600";
const std::string kCapa3400 =
    "#ADFDPLX#ADFDFL1DFL2#ADFCRP #ADFSKEW#COLLISTC024M008M001R001G001B001R008#FMTLISTRAW JPG "
    "#JPGRANGd001d100#THRRANGd000d255#GMTLISTMONORED GRN BLU #RSMRANGi0000050i0000600";
const std::string kResa3400 = "#FB CNT i0003310#ADFSCNTi0041200#ADFDCNTi0017750#ADFRKITi0058950";

struct Step {
  const char* what;
  Bytes unit;                     // empty: a read without a write
  uint32_t read;                  // bytes the driver reads
  std::optional<Bytes> expected;  // nothing: only the length is pinned
};

// A simplex raw bitonal scan of one small page: 800 x 40 pixels at 100 dpi,
// 100 bytes a line and 4 pad bytes, 4160 bytes in one IMG reply.
Bytes SmallScan() {
  ParaFields fields;
  fields.source = "#ADF";
  fields.page = 1;
  fields.width = 800;
  fields.length = 40;
  return BuildPara(fields);
}

std::vector<Step> Script() {
  const Bytes scan = SmallScan();
  const Bytes ack = {0x06};
  return {
      // Start: identify, capabilities, counters.
      {"open X", {0x1C, 'X'}, 1, ack},
      {"INFO", Cmd("INFO", 0), 64, Head("INFO", kInfo3400.size())},
      {"INFO data", {}, static_cast<uint32_t>(kInfo3400.size()), Text(kInfo3400)},
      {"FIN", Cmd("FIN ", 0), 64, Head("FIN ", 0)},
      {"open X again", {0x1C, 'X'}, 1, ack},
      {"INFO", Cmd("INFO", 0), 64, Head("INFO", kInfo3400.size())},
      {"INFO data", {}, static_cast<uint32_t>(kInfo3400.size()), Text(kInfo3400)},
      {"CAPA", Cmd("CAPA", 0), 64, Head("CAPA", kCapa3400.size())},
      {"CAPA data", {}, static_cast<uint32_t>(kCapa3400.size()), Text(kCapa3400)},
      {"FIN", Cmd("FIN ", 0), 64, Head("FIN ", 0)},
      {"open Z", {0x1C, 'Z'}, 1, ack},
      {"RESA header", Cmd("RESA", 8), 0, Bytes{}},
      {"RESA units", Text("#ADF#FB "), 64, Head("RESA", kResa3400.size())},
      {"RESA data", {}, static_cast<uint32_t>(kResa3400.size()), Text(kResa3400)},
      {"FIN", Cmd("FIN ", 0), 64, Head("FIN ", 0)},
      // Paper check.
      {"open X", {0x1C, 'X'}, 1, ack},
      {"PARA header", Cmd("PARA", 4), 0, Bytes{}},
      {"PARA #ADF", Text("#ADF"), 64, Head("PARA", 0)},
      {"STAT", Cmd("STAT", 0), 64, Head("STAT", 0)},
      {"FIN", Cmd("FIN ", 0), 64, Head("FIN ", 0)},
      // A scan of one page.
      {"open X", {0x1C, 'X'}, 1, ack},
      {"PARA header", Cmd("PARA", scan.size()), 0, Bytes{}},
      {"PARA block", scan, 64, Head("PARA", 0)},
      {"STAT", Cmd("STAT", 0), 64, Head("STAT", 0)},
      {"TRDT", Cmd("TRDT", 0), 64, Head("TRDT", 0)},
      {"IMG", Cmd("IMG ", 0), 64, Head("IMG ", 4160, "#psti0000800i0000004i0000040#typIMGA#pen")},
      {"IMG data", {}, 4160, std::nullopt},
      {"FIN", Cmd("FIN ", 0), 64, Head("FIN ", 0)},
      // Clearing the roller counter: the next RESA reports it at 0.
      {"open Z", {0x1C, 'Z'}, 1, ack},
      {"PARA header", Cmd("PARA", 16), 0, Bytes{}},
      {"PARA roller", Text("#ADFRKITx0000000"), 64, Head("PARA", 0)},
      {"RESA header", Cmd("RESA", 8), 0, Bytes{}},
      {"RESA units", Text("#ADF#FB "), 64, Head("RESA", kResa3400.size())},
      {"RESA data", {}, static_cast<uint32_t>(kResa3400.size()),
       Text("#FB CNT i0003310#ADFSCNTi0041201#ADFDCNTi0017750#ADFRKITi0000000")},
      {"FIN", Cmd("FIN ", 0), 64, Head("FIN ", 0)},
      // CAN at any time answers with its own word; FIN needs no session.
      {"CAN", Cmd("CAN ", 0), 64, Head("CAN ", 0)},
      {"FIN without a session", Cmd("FIN ", 0), 64, Head("FIN ", 0)},
      {"unknown word", Cmd("ABCD", 0), 64, Head("UNKN", 0)},
      {"not a header", Text("hello"), 64, Head("INVD", 0)},
  };
}

class ReplyBytes : public ::testing::TestWithParam<Via> {};

TEST_P(ReplyBytes, SequencesOfADriverGetExactReplies) {
  Harness h(GetParam(), SetupFor("KR-3400"));
  for (const Step& step : Script()) {
    const Bytes got = RunStep(*h.transport, step.unit, step.read);
    if (step.expected) {
      EXPECT_EQ(got, *step.expected) << step.what << ": " << std::string(got.begin(), got.end());
    } else {
      EXPECT_EQ(got.size(), step.read) << step.what;
    }
  }
}

TEST_P(ReplyBytes, EveryModelNamesItselfInItsInfoReply) {
  for (const char* model : {"KR-2400", "KR-3400", "KR-4400"}) {
    Harness h(GetParam(), SetupFor(model));
    h.driver.OpenSession('X');
    const Reply info = h.driver.Command("INFO");
    std::string product = std::string(model) + "         ";
    EXPECT_EQ(std::string(info.data.begin(), info.data.begin() + 24), "#PRDh010" + product) << model;
  }
}

INSTANTIATE_TEST_SUITE_P(Via, ReplyBytes, SIMTEST_ALL_TRANSPORTS);

}  // namespace
}  // namespace simtest
