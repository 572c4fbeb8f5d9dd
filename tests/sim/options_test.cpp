// The krvsim program's command line.
#include <gtest/gtest.h>

#include "sim/options.h"

namespace simtest {
namespace {

using krvsim::ParseCommandLine;

// The model, port and sheet count differ from the defaults checked in the next test, so an option
// that was parsed but dropped would show up here.
TEST(CommandLine, EveryOptionReachesTheSetup) {
  // --fault is given twice and both values are kept in order. The comma in "busy=IMG,2" belongs to
  // that one value and does not split it.
  const krvsim::CommandLine line =
      ParseCommandLine({"--model", "KR-2400", "--listen", "127.0.0.3", "--port", "0", "--scsi", "@bus", "--target",
                        "5", "--sheets", "7", "--fault", "busy=IMG,2", "--fault", "jam=3", "--chunk", "1000",
                        "--pad", "0", "--trace"});
  const krvsim::SimSetup& s = line.setup;
  EXPECT_FALSE(line.help);
  EXPECT_EQ(s.model, "KR-2400");
  EXPECT_EQ(s.listen, "127.0.0.3");
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(s.scsiSocket, "@bus");
  EXPECT_EQ(s.scsiTarget, 5);
  EXPECT_EQ(s.sheets, 7u);
  EXPECT_EQ(s.faults, (std::vector<std::string>{"busy=IMG,2", "jam=3"}));
  EXPECT_EQ(s.options.chunkBytes, 1000u);
  EXPECT_EQ(s.options.rawPadBytes, 0u);
  EXPECT_TRUE(s.options.trace);
}

// --listen is given because an empty command line is refused, as the next test shows. --help needs
// no address: it parses alone and sets help.
TEST(CommandLine, DefaultsAreAKr4400OnPort1865WithAFullFeeder) {
  const krvsim::SimSetup s = ParseCommandLine({"--listen", "127.0.0.2"}).setup;
  EXPECT_EQ(s.model, "KR-4400");
  EXPECT_EQ(s.port, 1865);
  EXPECT_EQ(s.sheets, 50u);
  EXPECT_TRUE(s.scsiSocket.empty());
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
}

TEST(CommandLine, MistakesAreRefused) {
  // Several values sit just past a limit: port 65536 is one more than 16 bits hold, and chunk
  // 1048577 is one more than 1048576. "12ab" checks that digits followed by letters are not read
  // as 12.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--model", "KR-5400", "--listen", "127.0.0.2"},
      {"--listen"},
      {"--listen", "127.0.0.2", "--port", "65536"},
      {"--listen", "127.0.0.2", "--port", "12ab"},
      {"--scsi", "@bus", "--target", "16"},
      {"--listen", "127.0.0.2", "--fault", "melt"},
      {"--listen", "127.0.0.2", "--chunk", "0"},
      {"--listen", "127.0.0.2", "--chunk", "1048577"},
      {"--listen", "127.0.0.2", "--pad", "5000"},
      {"--listen", "127.0.0.2", "--colour"},
  };
  for (const auto& args : bad) {
    EXPECT_THROW(ParseCommandLine(args), std::invalid_argument) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace simtest

namespace simtest {
namespace {

// These setups never pass through the command line, so the constructor has to refuse them itself.
// std::invalid_argument is not a kind of std::runtime_error, so a bad setting and a failed start
// cannot stand in for each other.
TEST(SimSetup, WhatCannotRunIsRefusedAtStart) {
  auto start = [](auto change) {
    krvsim::SimSetup setup;
    change(setup);
    krvsim::Sim sim(setup);
  };
  EXPECT_THROW(start([](krvsim::SimSetup& s) { s.model = "KR-9"; }), std::invalid_argument);
  EXPECT_THROW(start([](krvsim::SimSetup& s) { s.options.chunkBytes = 0; }), std::invalid_argument);
  EXPECT_THROW(start([](krvsim::SimSetup& s) { s.options.rawPadBytes = 5000; }), std::invalid_argument);
  EXPECT_THROW(start([](krvsim::SimSetup& s) { s.faults = {"melt"}; }), std::invalid_argument);
  EXPECT_THROW(start([](krvsim::SimSetup& s) { s.listen = "scanner.example"; }), std::runtime_error);
  EXPECT_THROW(start([](krvsim::SimSetup& s) { s.scsiSocket = std::string(200, 'x'); }), std::runtime_error);
}

}  // namespace
}  // namespace simtest
