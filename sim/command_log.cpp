/*
 * Stamps each entry with the owner's clock and appends it, so the list keeps the order of the Add
 * calls. With tracing on, Add also prints the entry, taking the channel and event columns from
 * NameOf.
 */
#include "sim/command_log.h"

#include <cstdio>

namespace krvsim {

CommandLog::CommandLog(Clock clock, bool trace) : clock_(std::move(clock)), trace_(trace) {}

void CommandLog::Add(Channel channel, Event event, std::string text, Bytes bytes) {
  LogEntry entry{clock_(), channel, event, std::move(text), std::move(bytes)};
  if (trace_) {
    // Printed before the push below, which moves the text away. Milliseconds become seconds: 1234
    // shows as 1.234.
    std::fprintf(stderr, "krvsim %10.3f %-6s %-8s %s\n", static_cast<double>(entry.ms) / 1000.0, NameOf(channel),
                 NameOf(event), entry.text.c_str());
  }
  entries_.push_back(std::move(entry));
}

const char* NameOf(Channel channel) {
  switch (channel) {
    case Channel::kDirect:
      return "direct";
    case Channel::kTcp:
      return "tcp";
    case Channel::kScsi:
      return "scsi";
  }
  return "?";
}

const char* NameOf(Event event) {
  switch (event) {
    case Event::kSessionOpen:
      return "session";
    case Event::kCommand:
      return "command";
    case Event::kData:
      return "data";
    case Event::kLink:
      return "link";
    case Event::kNote:
      return "note";
  }
  return "?";
}

}  // namespace krvsim
