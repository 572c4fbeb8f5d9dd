// Faults a test (or the command line) switches on in the simulated scanner,
// and the plan that decides, command by command, which of them fire.
//
// Text forms (ParseFault), WORD being a command word ("IMG", "PARA"; short
// words are padded with blanks, "*" is any command) and '_' standing for a
// blank in texts:
//   busy=WORD[,COUNT[,FIRST]]        "#nrdBUSY" answers before the real one
//   reply=WORD,TEXT[,COUNT[,FIRST]]  answer with a reply word ("UNKN", "CAN") or a
//                                    status token ("#errADF_ERR_") instead
//   ack=HEX[,COUNT]                  answer session openings with that byte
//   stat=STATE[,COUNT][,header]      STAT reports open, jam, empty,
//                                    doublefeed or flatbed (COUNT 0: always),
//                                    in its data block or its header
//   jam=SHEET, doublefeed=SHEET      the feed of that sheet fails
//   cancel=SHEET,REPLY               "#atnCAN " in that IMG reply of the sheet
//   close=SHEET,REPLY                the network link closes instead of that
//                                    IMG reply
//   short=WORD[,FIRST]               a short network answer to the reply header
//   short03=WORD[,FIRST]             the same, led by 0x03, then the real one
//   silent[=WORD[,FIRST]]            the network link says nothing from the
//                                    connection (or from that command) on
//   ready=HEX|short[,COUNT]          the link's ready message says busy or
//                                    is cut short
//   slow=MS                          a wait before every IMG reply
//   interleave=alternate|front|back  the order of duplex chunks
//   strict                           refuse commands outside their session
//   counters=GLASS,SIMPLEX,DUPLEX,ROLLER  the RESA counters
// COUNT and FIRST count the arrivals of that command from the moment the
// fault was added, from 1; SHEET counts sheets fed since power-on, from 1;
// REPLY counts the IMG replies of that sheet's page, from 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/counters.h"

namespace krvsim {

// What the network link does with an answer, beyond sending it.
enum class LinkAction { kNone, kShort, kShort03, kClose, kSilent };

enum class Interleave { kAlternate, kFrontFirst, kBackFirst };

struct CommandTrigger {
  std::string word;  // four characters, or "*"
  uint32_t count = 1;
  uint32_t first = 1;
};

struct BusyFault {
  CommandTrigger on;
};
struct ReplyFault {
  CommandTrigger on;
  std::string text;  // a reply word, or a token starting with '#'
};
struct AckFault {
  uint8_t byte = 0x15;
  uint32_t count = 1;
};
struct StateFault {
  std::string word;  // an upper-case STAT state word
  uint32_t count = 1;  // 0: every STAT
  bool inHeader = false;
};
struct SheetFault {
  enum class Kind { kJam, kDoubleFeed } kind = Kind::kJam;
  uint32_t sheet = 1;
};
struct PageFault {
  enum class Kind { kCancel, kClose } kind = Kind::kCancel;
  uint32_t sheet = 1;
  uint32_t reply = 1;
};
struct LinkFault {
  CommandTrigger on;
  LinkAction action = LinkAction::kShort;
};
struct ReadyFault {
  uint8_t byte = 0;
  bool shortStatus = false;
  bool silent = false;
  uint32_t count = 1;
};
struct DelaySetting {
  uint32_t ms = 0;
};
struct InterleaveSetting {
  Interleave order = Interleave::kAlternate;
};
struct StrictSessions {};
struct CounterSetting {
  Counters counters;
};

using Fault = std::variant<BusyFault, ReplyFault, AckFault, StateFault, SheetFault, PageFault, LinkFault, ReadyFault,
                           DelaySetting, InterleaveSetting, StrictSessions, CounterSetting>;

// Throws std::invalid_argument for a text that is not one of the forms.
Fault ParseFault(std::string_view form);

// What fires on one arrival of a command.
struct CommandFaults {
  bool busy = false;
  std::string reply;  // empty: none
  LinkAction link = LinkAction::kNone;
};

// Not locked: its owner guards it.
class FaultPlan {
 public:
  // Every fault but the counters, which are the scanner's own state.
  void Add(const Fault& fault);

  CommandFaults OnCommand(std::string_view word);
  std::optional<uint8_t> OnSessionOpen();
  std::vector<StateFault> OnStatus();
  std::optional<SheetFault::Kind> OnFeed(uint32_t sheet);
  std::optional<PageFault::Kind> OnPageReply(uint32_t sheet, uint32_t reply);
  ReadyFault OnConnect();

  uint32_t BlockDelayMs() const { return delayMs_; }
  Interleave Order() const { return order_; }
  bool Strict() const { return strict_; }

 private:
  template <typename T>
  struct Armed {
    T fault;
    uint32_t seen = 0;
  };

  std::vector<Armed<BusyFault>> busy_;
  std::vector<Armed<ReplyFault>> replies_;
  std::vector<Armed<LinkFault>> links_;
  std::vector<AckFault> acks_;
  std::vector<Armed<StateFault>> states_;
  std::vector<SheetFault> sheets_;
  std::vector<PageFault> pages_;
  std::vector<ReadyFault> ready_;
  uint32_t delayMs_ = 0;
  Interleave order_ = Interleave::kAlternate;
  bool strict_ = false;
};

}  // namespace krvsim
