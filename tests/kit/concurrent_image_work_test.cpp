// Filter threads work with the runtime at the same time, each with objects
// of its own.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kit/image_support.h"

namespace {

using kittest::Bytes;

// Runs on a thread of its own: one window through its own image, source and
// reader.
Bytes TurnOnAThread(uint8_t seed) {
  kittest::BeginThreadWork()();
  Bytes turned;
  {
    kittest::Image image;
    image.Set(kittest::kWidth, 2).Set(kittest::kBits, 8).Set(kittest::kOrientation, 3);
    image.Write(Bytes{seed, static_cast<uint8_t>(seed + 1), static_cast<uint8_t>(seed + 2), static_cast<uint8_t>(seed + 3)});
    kittest::Module source("FROMZEFM");
    source.Connect(image.Handle());
    turned = kittest::ReadToEnd(source).bytes;
  }
  kittest::EndThreadWork()();
  return turned;
}

TEST(ConcurrentImageWork, ThreadsWithTheirOwnObjectsDoNotMeet) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  std::vector<std::vector<Bytes>> results(kThreads);
  // Once alone first, as a host does before its filters start.
  ASSERT_EQ(TurnOnAThread(100), (Bytes{103, 102, 101, 100}));
  kittest::PrepareThreads()();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &results] {
      for (int round = 0; round < kRounds; ++round) results[t].push_back(TurnOnAThread(static_cast<uint8_t>(t * 10)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    const uint8_t s = static_cast<uint8_t>(t * 10);
    for (const Bytes& turned : results[t]) {
      EXPECT_EQ(turned, (Bytes{static_cast<uint8_t>(s + 3), static_cast<uint8_t>(s + 2), static_cast<uint8_t>(s + 1), s}));
    }
  }
}

}  // namespace
