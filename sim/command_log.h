// The record of everything the scanner received, each entry stamped with the
// scanner's clock, so that tests can check the order of commands and the
// waits between them. With tracing on, each entry is also printed to stderr
// as it is added.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/bytes.h"

namespace krvsim {

// Where a unit came from.
enum class Channel { kDirect, kTcp, kScsi };

enum class Event {
  kSessionOpen,  // FS and a letter
  kCommand,      // a command header
  kData,         // a command's data block
  kLink,         // connections and link session messages
  kNote,         // something the scanner noticed: a protocol slip, a fault that fired
};

struct LogEntry {
  uint64_t ms = 0;
  Channel channel = Channel::kDirect;
  Event event = Event::kNote;
  std::string text;
  Bytes bytes;  // the unit as received, for session opens, commands and data
};

// Milliseconds for the time stamps.
using Clock = std::function<uint64_t()>;

// Not locked: its owner guards it.
class CommandLog {
 public:
  CommandLog(Clock clock, bool trace);

  void Add(Channel channel, Event event, std::string text, Bytes bytes = {});
  const std::vector<LogEntry>& Entries() const { return entries_; }

 private:
  Clock clock_;
  bool trace_;
  std::vector<LogEntry> entries_;
};

const char* NameOf(Channel channel);
const char* NameOf(Event event);

}  // namespace krvsim
