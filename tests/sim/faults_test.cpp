// The faults a test switches on: their text forms, and what each one does to
// the scanner's answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/fault_plan.h"
#include "support/harness.h"
#include "support/para.h"

namespace simtest {
namespace {

using namespace krvsim;

// Checks the fault language in two steps: the parser alone, then the behaviour of a simulated
// scanner that was given faults as text. FaultTest's Start builds a new scanner with its faults,
// sheets and a clock the test controls, and BeginScan brings it to the point where pages can be
// read. The tests then talk to it through the scripted driver and compare replies, the record of
// sides sent or the log. Faults are used up as they strike, so many tests also check that the
// following answer is normal again.
TEST(FaultText, FormsAndTheirValues) {
  auto busy = std::get<BusyFault>(ParseFault("busy=IMG,2,3"));
  // Command words are four characters wide, so the short "IMG" gets a blank.
  EXPECT_EQ(busy.on.word, "IMG ");
  EXPECT_EQ(busy.on.count, 2u);
  // The first number is how many arrivals are hit, the second which arrival is the first, counted
  // from 1.
  EXPECT_EQ(busy.on.first, 3u);
  auto reply = std::get<ReplyFault>(ParseFault("reply=STAT,#errADF_ERR_"));
  // Underscores stand for the blanks of a token.
  EXPECT_EQ(reply.text, "#errADF ERR ");
  EXPECT_EQ(reply.on.count, 1u);
  EXPECT_EQ(std::get<ReplyFault>(ParseFault("reply=INFO,UNKN,1,2")).on.first, 2u);
  EXPECT_EQ(std::get<ReplyFault>(ParseFault("reply=*,INVD")).on.word, "*");
  // The byte is read as hexadecimal, in small letters too.
  EXPECT_EQ(std::get<AckFault>(ParseFault("ack=af,2")).byte, 0xAF);
  auto state = std::get<StateFault>(ParseFault("stat=jam,0,header"));
  EXPECT_EQ(state.word, "#ERRADF PJ  ");
  // A count of 0 means the state does not run out, as the jam that is asked for three times
  // further down shows.
  EXPECT_EQ(state.count, 0u);
  EXPECT_TRUE(state.inHeader);
  EXPECT_EQ(std::get<SheetFault>(ParseFault("doublefeed=2")).kind, SheetFault::Kind::kDoubleFeed);
  auto page = std::get<PageFault>(ParseFault("close=1,4"));
  EXPECT_EQ(page.kind, PageFault::Kind::kClose);
  EXPECT_EQ(page.reply, 4u);
  auto link = std::get<LinkFault>(ParseFault("short03=IMG,5"));
  EXPECT_EQ(link.action, LinkAction::kShort03);
  EXPECT_EQ(link.on.first, 5u);
  EXPECT_EQ(std::get<LinkFault>(ParseFault("silent=TRDT")).action, LinkAction::kSilent);
  // The same word has two meanings: with a command it silences the link at that command, alone it
  // concerns the ready status.
  EXPECT_TRUE(std::get<ReadyFault>(ParseFault("silent")).silent);
  EXPECT_EQ(std::get<ReadyFault>(ParseFault("ready=01")).byte, 1);
  EXPECT_TRUE(std::get<ReadyFault>(ParseFault("ready=short,2")).shortStatus);
  EXPECT_EQ(std::get<DelaySetting>(ParseFault("slow=5")).ms, 5u);
  EXPECT_EQ(std::get<InterleaveSetting>(ParseFault("interleave=back")).order, Interleave::kBackFirst);
  EXPECT_TRUE(std::holds_alternative<StrictSessions>(ParseFault("strict")));
  EXPECT_EQ(std::get<CounterSetting>(ParseFault("counters=1,2,3,4")).counters, (Counters{1, 2, 3, 4}));
}

TEST(FaultText, MalformedFormsAreRefused) {
  // Among them are missing values, one number too many, positions of 0 where counting starts at 1,
  // a byte above FF and a counter of eight digits.
  for (const char* bad : {"", "nosuch", "busy", "busy=TOOLONG", "busy=IMG,x", "busy=IMG,1,0", "busy=IMG,1,1,1",
                          "reply=IMG,ABCDE", "reply=IMG", "ack=1FF", "stat=melted", "jam=0", "jam=", "cancel=1",
                          "cancel=0,1", "ready=0", "interleave=sideways", "counters=1,2,3",
                          "counters=1,2,3,10000000", "strict=1", "slow=-1"}) {
    EXPECT_THROW(ParseFault(bad), std::invalid_argument) << bad;
  }
}

class FaultTest : public ::testing::Test {
 protected:
  // Replaces the scanner of an earlier call, so a loop can start afresh for each case. chunk_ is
  // copied here and must be set before; now_ is read at each call of the clock, so a test can move
  // time later. Sleeps are written down instead of waited for.
  void Start(std::vector<std::string> faults, uint32_t sheets = 3) {
    SimSetup setup = SetupFor("KR-3400");
    setup.faults = std::move(faults);
    setup.sheets = sheets;
    setup.options.chunkBytes = chunk_;
    setup.options.clock = [this] { return now_; };
    setup.options.sleep = [this](uint32_t ms) { slept_.push_back(ms); };
    h_ = std::make_unique<Harness>(Via::kDirect, setup);
  }
  ScriptedDriver& Driver() { return h_->driver; }
  // PARA, STAT and TRDT of a simplex raw scan of 800 x 40 pixels (4160 bytes a side).
  void BeginScan(const std::string& source = "#ADF") {
    ParaFields fields;
    fields.source = source;
    fields.width = 800;
    fields.length = 40;
    // The replies are checked on the way, so a scan that did not start fails here and not at the
    // first page.
    ASSERT_EQ(Driver().Exchange('X', "PARA", BuildPara(fields)).header, ReplyBytes("PARA", 0));
    Driver().Exchange('X', "STAT");
    ASSERT_EQ(Driver().Exchange('X', "TRDT").header, ReplyBytes("TRDT", 0));
  }
  // Only the scanner's remarks, in the order they were logged; the commands and data are left out.
  std::vector<std::string> Notes() const {
    std::vector<std::string> notes;
    for (const LogEntry& e : h_->Scanner().Log()) {
      if (e.event == Event::kNote) notes.push_back(e.text);
    }
    return notes;
  }

  uint32_t chunk_ = 32 * 1024;
  uint64_t now_ = 0;
  std::vector<uint32_t> slept_;
  std::unique_ptr<Harness> h_;
};

TEST_F(FaultTest, BusyAnswersComeBeforeTheRealOneAndCarryOutNothing) {
  Start({"busy=STAT,2", "busy=PARA"});
  Driver().OpenSession('X');
  // The fault's count of 2 covers this answer and the next; the third is the real one.
  EXPECT_EQ(Driver().Command("STAT").header, ReplyBytes("STAT", 0, "#nrdBUSY"));
  EXPECT_EQ(Driver().Command("STAT").header, ReplyBytes("STAT", 0, "#nrdBUSY"));
  EXPECT_EQ(Driver().Command("STAT").header, ReplyBytes("STAT", 0));
  // A busy PARA is not taken: the transfer cannot start until it is sent again.
  ParaFields fields;
  fields.source = "#ADF";
  EXPECT_EQ(Driver().Command("PARA", BuildPara(fields)).header, ReplyBytes("PARA", 0, "#nrdBUSY"));
  EXPECT_EQ(Driver().Command("TRDT").header, ReplyBytes("INVD", 0));
  // The busy fault for PARA had a count of one, so the same command is taken now.
  EXPECT_EQ(Driver().Command("PARA", BuildPara(fields)).header, ReplyBytes("PARA", 0));
  EXPECT_EQ(Driver().Command("TRDT").header, ReplyBytes("TRDT", 0));
}

TEST_F(FaultTest, ReplyWordsAndTokensOnAGivenCommand) {
  // A value of up to four characters takes the place of the reply's word, with "CAN" filled up to
  // "CAN "; one that starts with # is added as a token after the usual word.
  struct Case {
    const char* fault;
    const char* command;
    Bytes expected;
  } cases[] = {
      {"reply=INFO,UNKN", "INFO", ReplyBytes("UNKN", 0)},
      {"reply=CAPA,INVD", "CAPA", ReplyBytes("INVD", 0)},
      {"reply=STAT,CAN", "STAT", ReplyBytes("CAN ", 0)},
      {"reply=STAT,#errADF_OPN_", "STAT", ReplyBytes("STAT", 0, "#errADF OPN ")},
      {"reply=RESA,#parLOST", "RESA", ReplyBytes("RESA", 0, "#parLOST")},
      {"reply=CAN,#nrdRSVD", "CAN ", ReplyBytes("CAN ", 0, "#nrdRSVD")},
      {"reply=FIN,#errFB__LOCK", "FIN ", ReplyBytes("FIN ", 0, "#errFB  LOCK")},
  };
  for (const Case& c : cases) {
    Start({c.fault});
    // RESA belongs to a 'Z' session; in an 'X' session the scanner would note a slip.
    Driver().OpenSession(std::string(c.command) == "RESA" ? 'Z' : 'X');
    EXPECT_EQ(Driver().Command(c.command).header, c.expected) << c.fault;
    // Once only: the next one is answered as usual.
    EXPECT_EQ(Driver().Command(c.command).Word(), c.command) << c.fault;
  }
}

TEST_F(FaultTest, ArrivalsCountFromTheFirstOneNamed) {
  Start({"reply=STAT,#nrdRSVD,2,3"});
  Driver().OpenSession('X');
  std::vector<bool> faulted;
  // A count of 2 from the third arrival on hits indices 2 and 3 of the five.
  for (int i = 0; i < 5; ++i) faulted.push_back(Driver().Command("STAT").Has("#nrdRSVD"));
  EXPECT_EQ(faulted, (std::vector<bool>{false, false, true, true, false}));
}

TEST_F(FaultTest, ARefusedOrWrongSessionAnswerOpensNoSession) {
  // The two faults are used one after the other, one for each attempt to open a session.
  Start({"ack=15", "ack=af"});
  EXPECT_EQ(Driver().OpenSession('X'), 0x15);
  // The letter stays 0 after both wrong answers, and only the acknowledged attempt, 0x06, sets it.
  EXPECT_EQ(h_->Scanner().SessionLetter(), 0);
  EXPECT_EQ(Driver().OpenSession('X'), 0xAF);
  EXPECT_EQ(h_->Scanner().SessionLetter(), 0);
  EXPECT_EQ(Driver().OpenSession('X'), 0x06);
  EXPECT_EQ(h_->Scanner().SessionLetter(), 'X');
  EXPECT_EQ(Driver().OpenSession('Q'), 0x15) << "a letter the scanner does not know";
}

TEST_F(FaultTest, StatStatesInTheDataBlockOrTheHeader) {
  struct Case {
    const char* fault;
    std::string data;
    std::string header;
  } cases[] = {
      {"stat=open", "#ERRADF OPN ", ""},
      {"stat=jam", "#ERRADF PJ  ", ""},
      {"stat=empty", "#ERRADF PE  ", ""},
      {"stat=doublefeed", "#ERRADF DFED", ""},
      {"stat=flatbed", "#ERRFB  ERR ", ""},
      {"stat=open,header", "", "#ERRADF OPN "},
  };
  for (const Case& c : cases) {
    Start({c.fault});
    const Reply stat = Driver().Exchange('X', "STAT");
    // The header announces the length of the data block, so a state carried in the header comes
    // with a length of 0.
    EXPECT_EQ(stat.header, ReplyBytes("STAT", c.data.size(), c.header)) << c.fault;
    EXPECT_EQ(stat.data, Text(c.data)) << c.fault;
    // The state is told once; the next STAT is plain again.
    EXPECT_EQ(Driver().Exchange('X', "STAT").header, ReplyBytes("STAT", 0)) << c.fault;
  }
  Start({"stat=jam,0"});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Driver().Exchange('X', "STAT").data, Text("#ERRADF PJ  "));
  // Five header words do not fit the 52-byte token area: the first four go.
  Start({"stat=open,header", "stat=jam,header", "stat=empty,header", "stat=doublefeed,header", "stat=flatbed,header"});
  // Each word has 12 characters: four take 48 of the 52 bytes and a fifth would need 60, so the
  // flatbed's is left out.
  EXPECT_EQ(Driver().Exchange('X', "STAT").header,
            ReplyBytes("STAT", 0, "#ERRADF OPN #ERRADF PJ  #ERRADF PE  #ERRADF DFED"));
}

TEST_F(FaultTest, AnEmptyFeederShowsInTheStatOfThePaperCheck) {
  Start({}, 0);
  // With the feeder empty from the start, STAT still reports nothing until PARA names the feeder.
  EXPECT_EQ(Driver().Exchange('X', "STAT").data, Bytes{}) << "no source chosen yet";
  Driver().Exchange('X', "PARA", Text("#ADF"));
  EXPECT_EQ(Driver().Exchange('X', "STAT").data, Text("#ERRADF PE  "));
  Driver().Exchange('X', "FIN ");
  Driver().Exchange('X', "PARA", Text("#FB "));
  EXPECT_EQ(Driver().Exchange('X', "STAT").data, Bytes{}) << "the flatbed needs no paper";
  // Paper put in later clears the state without a new scanner.
  h_->Scanner().LoadFeeder(1);
  Driver().Exchange('X', "PARA", Text("#ADF"));
  EXPECT_EQ(Driver().Exchange('X', "STAT").data, Bytes{});
}

TEST_F(FaultTest, PaperOutAfterTheLoadedSheets) {
  Start({}, 2);
  BeginScan();
  EXPECT_TRUE(Driver().ReadPage(false).front.ended);
  EXPECT_TRUE(Driver().ReadPage(false).front.ended);
  // Both loaded sheets are gone, so the third page consists of a stop reply without image data.
  const ScannedPage third = Driver().ReadPage(false);
  ASSERT_TRUE(third.stop);
  EXPECT_EQ(third.stop->header, ReplyBytes("IMG ", 0, "#errADF PE  "));
  EXPECT_EQ(Driver().Exchange('X', "FIN ").header, ReplyBytes("FIN ", 0));
  // The attempt without paper leaves no record of a side.
  EXPECT_EQ(h_->Scanner().SentSides().size(), 2u);
}

TEST_F(FaultTest, JamAndDoubleFeedAtAGivenSheet) {
  for (const auto& [fault, token] : {std::pair{"jam=2", "#errADF PJ  "}, std::pair{"doublefeed=2", "#errADF DFED"}}) {
    // Four sheets, so that paper is left for the second scan after sheet 2 has failed.
    Start({fault}, 4);
    BeginScan();
    EXPECT_TRUE(Driver().ReadPage(false).front.ended) << fault;
    const ScannedPage second = Driver().ReadPage(false);
    ASSERT_TRUE(second.stop) << fault;
    EXPECT_EQ(second.stop->header, ReplyBytes("IMG ", 0, token)) << fault;
    Driver().Exchange('X', "FIN ");
    // The failed sheet left the tray; the next scan starts with sheet 3.
    BeginScan();
    EXPECT_TRUE(Driver().ReadPage(false).front.ended) << fault;
    const std::vector<SideRecord> sides = h_->Scanner().SentSides();
    // The record runs over both scans and skips the failed sheet: 1, then 3.
    ASSERT_EQ(sides.size(), 2u) << fault;
    EXPECT_EQ(sides[0].sheet, 1u) << fault;
    EXPECT_EQ(sides[1].sheet, 3u) << fault;
  }
}

TEST_F(FaultTest, CancelInTheMiddleOfAPage) {
  // Set before Start, which copies it. A side of 4160 bytes then takes five blocks, so the third
  // lies in the middle.
  chunk_ = 1000;
  Start({"cancel=1,3"});
  BeginScan();
  const ScannedPage page = Driver().ReadPage(false);
  ASSERT_TRUE(page.stop);
  // The page ends with the reply that carries the cancel, two blocks before its natural end.
  EXPECT_EQ(page.replies.size(), 3u);
  EXPECT_EQ(page.stop->header, ReplyBytes("IMG ", 1000, "#typIMGA#atnCAN "));
  EXPECT_EQ(page.stop->data.size(), 1000u) << "the announced data still comes";
  // Asking on gives no more image data, just the cancel token again, until the driver sends CAN.
  EXPECT_EQ(Driver().Command("IMG ").header, ReplyBytes("IMG ", 0, "#atnCAN "));
  EXPECT_EQ(Driver().Exchange('X', "CAN ").header, ReplyBytes("CAN ", 0));
  EXPECT_EQ(Driver().Exchange('X', "FIN ").header, ReplyBytes("FIN ", 0));
  // The side is still recorded, but marked as unfinished.
  EXPECT_FALSE(h_->Scanner().SentSides().at(0).complete);
}

TEST_F(FaultTest, ASlowScannerWaitsBeforeEveryImageBlock) {
  chunk_ = 1000;
  Start({"slow=7"});
  BeginScan();
  EXPECT_TRUE(slept_.empty()) << "commands other than IMG come at once";
  const ScannedPage page = Driver().ReadPage(false);
  // 4160 bytes make four blocks of 1000 and one of 160.
  EXPECT_EQ(page.replies.size(), 5u);
  // One wait of 7 ms for each of the five blocks, the short last one included.
  EXPECT_EQ(slept_, std::vector<uint32_t>(5, 7));
}

TEST_F(FaultTest, StrictSessionsRefuseCommandsOutsideTheirSession) {
  Start({"strict"});
  EXPECT_EQ(Driver().Command("INFO").header, ReplyBytes("INVD", 0)) << "no session";
  EXPECT_EQ(Driver().Command("FIN ").header, ReplyBytes("FIN ", 0)) << "FIN needs none";
  Driver().OpenSession('X');
  EXPECT_EQ(Driver().Command("STAT").header, ReplyBytes("STAT", 0));
  // The session is open, but RESA belongs to 'Z' and is refused in 'X'.
  EXPECT_EQ(Driver().Command("RESA", Text("#ADF#FB ")).header, ReplyBytes("INVD", 0));
  // PARA itself is allowed in an 'X' session; it is the RKIT counter in its data that is not.
  EXPECT_EQ(Driver().Command("PARA", Text("#ADFRKITx0000000")).header, ReplyBytes("INVD", 0));
  Driver().Command("FIN ");
  Driver().OpenSession('Z');
  EXPECT_EQ(Driver().Command("RESA", Text("#ADF#FB ")).Word(), "RESA");
  // The other way round, a scanning command is refused in the counter session.
  EXPECT_EQ(Driver().Command("STAT").header, ReplyBytes("INVD", 0));
}

TEST_F(FaultTest, WithoutStrictSessionsSlipsAreOnlyNoted) {
  Start({});
  Driver().OpenSession('X');
  Driver().Command("STAT");
  // The counters in a scanning session, as after a status probe without FIN.
  EXPECT_EQ(Driver().Command("RESA", Text("#ADF#FB ")).Word(), "RESA");
  Driver().Command("FIN ");
  Driver().Command("INFO");
  const std::vector<std::string> notes = Notes();
  // The list is exact, so neither the proper STAT nor FIN may leave a note.
  EXPECT_EQ(notes, (std::vector<std::string>{"RESA in a 'X' session", "INFO without a session"}));
}

TEST_F(FaultTest, CountersStayWithinTheirSevenDigits) {
  // All four stand at the largest number seven digits can hold, so counting one page further must
  // leave them there.
  Start({"counters=9999999,9999999,9999999,9999999"});
  BeginScan();
  Driver().ReadPage(false);
  Driver().Exchange('X', "FIN ");
  EXPECT_EQ(h_->Scanner().CurrentCounters(), (Counters{9999999, 9999999, 9999999, 9999999}));
  // The x marks a hexadecimal number: 0ffffff is 16777215, above 9999999, and is refused. The same
  // field written with i is decimal, and 9999999 is just accepted.
  EXPECT_TRUE(Driver().Exchange('Z', "PARA", Text("#ADFRKITx0ffffff")).Has("#parFAIL"));
  EXPECT_TRUE(Driver().Exchange('Z', "PARA", Text("#ADFRKITi9999999")).Tokens().empty());
}

TEST_F(FaultTest, ScriptedCounters) {
  // The order is flatbed, SCNT, DCNT, RKIT, as the reply below shows; there each is filled with
  // zeros to seven digits.
  Start({"counters=12,345,6789,99999"});
  EXPECT_EQ(Driver().Exchange('Z', "RESA", Text("#ADF#FB ")).data,
            Text("#FB CNT i0000012#ADFSCNTi0000345#ADFDCNTi0006789#ADFRKITi0099999"));
  // Naming one unit brings that unit's counters alone.
  EXPECT_EQ(Driver().Exchange('Z', "RESA", Text("#FB ")).data, Text("#FB CNT i0000012"));
  // A unit this scanner does not have makes the whole command invalid.
  EXPECT_EQ(Driver().Exchange('Z', "RESA", Text("#TPU")).header, ReplyBytes("INVD", 0));
}

TEST_F(FaultTest, EveryUnitIsLoggedWithTheScannersClock) {
  Start({});
  now_ = 100;
  Driver().OpenSession('X');
  now_ = 300;
  Driver().Command("PARA", Text("#ADF"));
  now_ = 3300;
  Driver().Command("FIN ");
  std::vector<std::tuple<uint64_t, Event, std::string>> units;
  for (const LogEntry& e : h_->Scanner().Log()) {
    // Notes and link events are skipped, which leaves the units the driver sent.
    if (e.event != Event::kNote && e.event != Event::kLink) units.emplace_back(e.ms, e.event, ToText(e.bytes));
  }
  // The command and its data block are separate units with the same time, as the clock stood at
  // 300 for both. The session opens with the byte 1C and its letter.
  const std::vector<std::tuple<uint64_t, Event, std::string>> expected = {
      {100, Event::kSessionOpen, "\x1CX"},
      {300, Event::kCommand, "PARAx0000004"},
      {300, Event::kData, "#ADF"},
      {3300, Event::kCommand, "FIN x0000000"},
  };
  EXPECT_EQ(units, expected);
}

}  // namespace
}  // namespace simtest

namespace simtest {
namespace {

// Drives the scanner directly, without the driver, and compares all it prints to the error stream,
// so an extra line would fail as well. Times are printed in seconds with three decimals: 1250 ms
// becomes 1.250.
TEST(Trace, PrintsEveryUnitWithItsTimeStamp) {
  uint64_t now = 1250;
  krvsim::SimOptions options;
  options.trace = true;
  // Holds the variable by reference, so the later change to 4321 reaches the scanner.
  options.clock = [&now] { return now; };
  krvsim::SimScanner scanner(*krvsim::FindModel("KR-4400"), options);
  ::testing::internal::CaptureStderr();
  scanner.OnWrite({0x1C, 'X'});
  // Takes the one-byte answer to the session before the command is sent; the read adds no line to
  // the trace.
  scanner.OnRead(1);
  now = 4321;
  scanner.OnWrite(Text("STATx0000000"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "krvsim      1.250 direct session  open X\n"
            "krvsim      4.321 direct command  STATx0000000\n");
}

}  // namespace
}  // namespace simtest
