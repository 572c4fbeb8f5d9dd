// Several simulated scanners at once, each on its own loopback address at
// the link's own port 1865, scanning at the same time without touching one
// another. The 127.0.77.x addresses are this test's alone.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"
#include "support/para.h"

namespace simtest {
namespace {

struct Outcome {
  std::string product;
  uint64_t front = 0;
  uint64_t back = 0;
  bool scanned = false;
};

// INFO, then a duplex page of one sheet and the batch end, on one scanner.
Outcome Use(const std::string& address) {
  Outcome outcome;
  LinkTransport link(address, 1865);
  if (!link.ReadyMessage()) return outcome;
  ScriptedDriver driver(link);
  const Reply info = driver.Exchange('X', "INFO");
  outcome.product = std::string(info.data.begin() + 8, info.data.begin() + 15);
  driver.Exchange('X', "FIN ");
  ParaFields fields;
  fields.width = 400;
  fields.length = 300;
  driver.Exchange('X', "PARA", BuildPara(fields));
  driver.Exchange('X', "TRDT");
  const ScannedPage page = driver.ReadPage(true);
  const ScannedPage end = driver.ReadPage(true);
  driver.Exchange('X', "FIN ");
  outcome.front = krvsim::Fingerprint(page.front.data);
  outcome.back = krvsim::Fingerprint(page.back.data);
  outcome.scanned = page.front.ended && page.back.ended && end.stop && end.stop->Has("#errADF PE  ");
  return outcome;
}

TEST(ManySims, RunAtOnceOnTheirOwnAddresses) {
  // Each scans a duplex sheet: the models with a duplex feeder.
  const std::vector<std::string> models = {"KR-3400", "KR-4400", "KR-3400", "KR-4400"};
  std::vector<std::unique_ptr<krvsim::Sim>> sims;
  for (size_t i = 0; i < models.size(); ++i) {
    krvsim::SimSetup setup = SetupFor(models[i]);
    setup.listen = "127.0.77." + std::to_string(i + 2);
    setup.sheets = 1;
    sims.push_back(std::make_unique<krvsim::Sim>(setup));
    ASSERT_EQ(sims.back()->Port(), 1865);
  }
  std::vector<Outcome> outcomes(models.size());
  std::vector<std::thread> clients;
  for (size_t i = 0; i < models.size(); ++i) {
    clients.emplace_back([&outcomes, i] { outcomes[i] = Use("127.0.77." + std::to_string(i + 2)); });
  }
  for (std::thread& t : clients) t.join();

  for (size_t i = 0; i < models.size(); ++i) {
    EXPECT_EQ(outcomes[i].product, models[i]) << i;
    EXPECT_TRUE(outcomes[i].scanned) << i;
    const std::vector<krvsim::SideRecord> sides = sims[i]->Scanner().SentSides();
    ASSERT_EQ(sides.size(), 2u) << "each scanner sent only its own page";
    EXPECT_EQ(sides[0].fingerprint, outcomes[i].front) << i;
    EXPECT_EQ(sides[1].fingerprint, outcomes[i].back) << i;
    int connections = 0;
    for (const krvsim::LogEntry& e : sims[i]->Scanner().Log()) connections += e.text == "connected";
    EXPECT_EQ(connections, 1) << i;
  }
}

}  // namespace
}  // namespace simtest
