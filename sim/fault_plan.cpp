/*
 * Turns fault texts into Fault values and decides when each one fires. ParseFault cuts a text at
 * its '=', ParseNamed picks the reader for the name, and Args hands that reader the
 * comma-separated arguments in turn; a malformed text ends in Bad, which throws. FaultPlan::Add
 * then files the value under its kind, and the On methods look there as events arrive. Command and
 * status faults stay listed and count arrivals, acknowledgement and ready faults use up their own
 * count, and sheet and page faults are erased once they fire.
 */
#include "sim/fault_plan.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "sim/protocol.h"

namespace krvsim {
namespace {

[[noreturn]] void Bad(std::string_view form, std::string_view why) {
  throw std::invalid_argument("fault \"" + std::string(form) + "\": " + std::string(why));
}

// Empty parts are kept: "a,,b" gives three parts and a trailing comma gives an empty last one,
// which the reader of that argument then judges.
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1) {
    parts.emplace_back(text.substr(start, comma - start));
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// Reads the arguments of one fault text, each checked as it is taken.
class Args {
 public:
  // Split returns one empty part for empty text, which More would take for an argument, so empty
  // text skips it. The form is kept only as a view and must outlive this object.
  Args(std::string_view form, std::string_view args)
      : form_(form), parts_(args.empty() ? std::vector<std::string>{} : Split(args)) {}

  bool More() const { return next_ < parts_.size(); }
  std::string_view Peek() const { return More() ? std::string_view(parts_[next_]) : std::string_view(); }
  void Done() const {
    if (More()) Bad(form_, "too many arguments");
  }
  // Takes the next argument and turns underscores into blanks, so "#errADF_ERR_" arrives as
  // "#errADF ERR ".
  std::string Text() {
    if (!More()) Bad(form_, "missing argument");
    std::string text = parts_[next_++];
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
  }
  std::string Word() {
    std::string word = Text();
    // The star is returned unpadded because Matches compares it with a bare "*"; "IMG" becomes
    // "IMG " and so equals a four-character command word.
    if (word == "*") return word;
    if (word.empty() || word.size() > 4) Bad(form_, "a command word has one to four characters");
    word.resize(4, ' ');
    return word;
  }
  uint32_t Number(int base = 10, uint32_t limit = UINT32_MAX) {
    const std::string text = Text();
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars accepts no plus sign and no "0x" prefix, and it stops at the first character it
    // cannot use, so the end check refuses "0x15" in base 16 and "12a" in base 10. Overflow sets
    // error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > limit) {
      Bad(form_, "bad number \"" + text + "\"");
    }
    return value;
  }
  uint32_t NumberOr(uint32_t fallback) { return More() ? Number() : fallback; }
  CommandTrigger Trigger(bool withCount) {
    CommandTrigger trigger;
    trigger.word = Word();
    // With a count, "IMG,2,3" means two hits from the third arrival on; without one, "IMG,3" is a
    // single hit on the third.
    if (withCount) trigger.count = NumberOr(1);
    trigger.first = NumberOr(1);
    if (trigger.first == 0) Bad(form_, "arrivals count from 1");
    return trigger;
  }

 private:
  std::string_view form_;
  std::vector<std::string> parts_;
  size_t next_ = 0;
};

std::string_view StateWord(std::string_view form, std::string_view name) {
  if (name == "open") return proto::kStateCoverOpen;
  if (name == "jam") return proto::kStateJam;
  if (name == "empty") return proto::kStatePaperEmpty;
  if (name == "doublefeed") return proto::kStateDoubleFeed;
  if (name == "flatbed") return proto::kStateFlatbedError;
  Bad(form, "unknown STAT state");
}

Fault ParseStat(std::string_view form, Args& args) {
  StateFault fault;
  fault.word = StateWord(form, args.Text());
  while (args.More()) {
    if (args.Peek() == "header") {
      args.Text();
      fault.inHeader = true;
    } else {
      fault.count = args.Number();
    }
  }
  return fault;
}

Fault ParseReply(std::string_view form, Args& args) {
  ReplyFault fault;
  fault.on.word = args.Word();
  fault.text = args.Text();
  const bool token = !fault.text.empty() && fault.text[0] == '#';
  if (token ? fault.text.size() > proto::kTokenAreaSize : fault.text.empty() || fault.text.size() > 4) {
    Bad(form, "a reply word has one to four characters, a token fits the token area");
  }
  if (!token) fault.text.resize(4, ' ');
  fault.on.count = args.NumberOr(1);
  fault.on.first = args.NumberOr(1);
  return fault;
}

Fault ParseReady(std::string_view form, Args& args) {
  ReadyFault fault;
  if (args.Peek() == "short") {
    args.Text();
    fault.shortStatus = true;
  } else {
    fault.byte = static_cast<uint8_t>(args.Number(16, 0xFF));
    if (fault.byte == 0) Bad(form, "a ready byte of 0 is no fault");
  }
  fault.count = args.NumberOr(1);
  return fault;
}

Fault ParsePage(std::string_view form, Args& args, PageFault::Kind kind) {
  // Braced initialisers run left to right, so the sheet is read before the reply; function-call
  // arguments would not promise that.
  PageFault fault{kind, args.Number(), args.Number()};
  if (fault.sheet == 0 || fault.reply == 0) Bad(form, "sheets and replies count from 1");
  return fault;
}

Fault ParseInterleave(std::string_view form, Args& args) {
  const std::string order = args.Text();
  if (order == "alternate") return InterleaveSetting{Interleave::kAlternate};
  if (order == "front") return InterleaveSetting{Interleave::kFrontFirst};
  if (order == "back") return InterleaveSetting{Interleave::kBackFirst};
  Bad(form, "unknown interleave order");
}

Fault ParseCounters(Args& args) {
  Counters c;
  c.glass = args.Number(10, kMaxCounter);
  c.simplex = args.Number(10, kMaxCounter);
  c.duplex = args.Number(10, kMaxCounter);
  c.roller = args.Number(10, kMaxCounter);
  return CounterSetting{c};
}

Fault ParseNamed(std::string_view form, std::string_view name, Args& args) {
  if (name == "busy") return BusyFault{args.Trigger(true)};
  if (name == "reply") return ParseReply(form, args);
  if (name == "ack") {
    AckFault fault{static_cast<uint8_t>(args.Number(16, 0xFF))};
    fault.count = args.NumberOr(1);
    return fault;
  }
  if (name == "stat") return ParseStat(form, args);
  if (name == "jam" || name == "doublefeed") {
    SheetFault fault{name == "jam" ? SheetFault::Kind::kJam : SheetFault::Kind::kDoubleFeed, args.Number()};
    if (fault.sheet == 0) Bad(form, "sheets count from 1");
    return fault;
  }
  if (name == "cancel") return ParsePage(form, args, PageFault::Kind::kCancel);
  if (name == "close") return ParsePage(form, args, PageFault::Kind::kClose);
  if (name == "short") return LinkFault{args.Trigger(false), LinkAction::kShort};
  if (name == "short03") return LinkFault{args.Trigger(false), LinkAction::kShort03};
  if (name == "silent") {
    // Without a word the silence starts at the connection, so it becomes a ready fault that
    // OnConnect hands out; with one it waits among the command triggers.
    if (!args.More()) return ReadyFault{0, false, true, 1};
    return LinkFault{args.Trigger(false), LinkAction::kSilent};
  }
  if (name == "ready") return ParseReady(form, args);
  if (name == "slow") return DelaySetting{args.Number()};
  if (name == "interleave") return ParseInterleave(form, args);
  if (name == "strict") return StrictSessions{};
  if (name == "counters") return ParseCounters(args);
  Bad(form, "unknown fault");
}

bool Matches(const CommandTrigger& on, std::string_view word) { return on.word == "*" || on.word == word; }

// Counts this arrival for the fault and tells whether it is one the fault hits.
template <typename A>
bool Hit(A& armed, std::string_view word) {
  if (!Matches(armed.fault.on, word)) return false;
  const uint32_t arrival = ++armed.seen;
  // With first 3 and count 2, arrivals 3 and 4 fire (3 - 3 = 0, 4 - 3 = 1) and 5 does not (5 - 3 =
  // 2). The left test runs first so that the unsigned subtraction cannot wrap.
  return arrival >= armed.fault.on.first && arrival - armed.fault.on.first < armed.fault.on.count;
}

}  // namespace

Fault ParseFault(std::string_view form) {
  const size_t equals = form.find('=');
  const std::string_view name = form.substr(0, equals);
  Args args(form, equals == std::string_view::npos ? std::string_view() : form.substr(equals + 1));
  Fault fault = ParseNamed(form, name, args);
  // Leftover arguments are refused here, once for all forms: "strict=1" fails.
  args.Done();
  return fault;
}

// A variant holds one alternative, so at most one test matches. Listed faults pile up, while a
// later delay or interleave order replaces the earlier one and strict stays on.
void FaultPlan::Add(const Fault& fault) {
  if (auto* f = std::get_if<BusyFault>(&fault)) busy_.push_back({*f});
  if (auto* f = std::get_if<ReplyFault>(&fault)) replies_.push_back({*f});
  if (auto* f = std::get_if<LinkFault>(&fault)) links_.push_back({*f});
  if (auto* f = std::get_if<AckFault>(&fault)) acks_.push_back(*f);
  if (auto* f = std::get_if<StateFault>(&fault)) states_.push_back({*f});
  if (auto* f = std::get_if<SheetFault>(&fault)) sheets_.push_back(*f);
  if (auto* f = std::get_if<PageFault>(&fault)) pages_.push_back(*f);
  if (auto* f = std::get_if<ReadyFault>(&fault)) ready_.push_back(*f);
  if (auto* f = std::get_if<DelaySetting>(&fault)) delayMs_ = f->ms;
  if (auto* f = std::get_if<InterleaveSetting>(&fault)) order_ = f->order;
  if (std::holds_alternative<StrictSessions>(fault)) strict_ = true;
}

CommandFaults FaultPlan::OnCommand(std::string_view word) {
  CommandFaults fired;
  // Every armed fault counts the arrival, also when an earlier one fires.
  for (auto& armed : busy_) fired.busy = Hit(armed, word) || fired.busy;
  // Hit stands left of the && because it does the counting; the first fault added wins when
  // several fire.
  for (auto& armed : replies_) {
    if (Hit(armed, word) && fired.reply.empty()) fired.reply = armed.fault.text;
  }
  for (auto& armed : links_) {
    if (Hit(armed, word) && fired.link == LinkAction::kNone) fired.link = armed.fault.action;
  }
  return fired;
}

std::optional<uint8_t> FaultPlan::OnSessionOpen() {
  // Faults are used up in the order they were added: counts of 2 and 1 answer three openings,
  // after which nothing fires.
  for (AckFault& f : acks_) {
    if (f.count > 0) {
      --f.count;
      return f.byte;
    }
  }
  return std::nullopt;
}

std::vector<StateFault> FaultPlan::OnStatus() {
  std::vector<StateFault> states;
  for (auto& armed : states_) {
    // Unlike the other queries, this one returns all active faults together. A count of 2 passes
    // with seen at 0 and 1; a count of 0 does not run out.
    if (armed.fault.count == 0 || armed.seen < armed.fault.count) {
      ++armed.seen;
      states.push_back(armed.fault);
    }
  }
  return states;
}

std::optional<SheetFault::Kind> FaultPlan::OnFeed(uint32_t sheet) {
  auto it = std::find_if(sheets_.begin(), sheets_.end(), [&](const SheetFault& f) { return f.sheet == sheet; });
  if (it == sheets_.end()) return std::nullopt;
  const SheetFault::Kind kind = it->kind;
  sheets_.erase(it);
  return kind;
}

std::optional<PageFault::Kind> FaultPlan::OnPageReply(uint32_t sheet, uint32_t reply) {
  auto it = std::find_if(pages_.begin(), pages_.end(),
                         [&](const PageFault& f) { return f.sheet == sheet && f.reply == reply; });
  // An entry whose sheet and reply have not come up yet stays in the list.
  if (it == pages_.end()) return std::nullopt;
  const PageFault::Kind kind = it->kind;
  pages_.erase(it);
  return kind;
}

// The copy goes out after the decrement, so a fault's last firing also carries count 0, like the
// no-fault value; tell them apart by byte, shortStatus and silent.
ReadyFault FaultPlan::OnConnect() {
  for (ReadyFault& f : ready_) {
    if (f.count > 0) {
      --f.count;
      return f;
    }
  }
  return ReadyFault{0, false, false, 0};
}

}  // namespace krvsim
