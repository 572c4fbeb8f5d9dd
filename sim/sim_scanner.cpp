/*
 * Plays the scanner in an exchange where the host writes a unit and then reads the reply. OnWrite
 * takes a session open, a command header or the data a header announced, and leaves the reply in
 * pending_, which OnRead hands out. A scan needs an accepted PARA, then TRDT, then repeated IMG,
 * which fetch the pages chunk by chunk. The fault plan can replace or disturb replies along the
 * way. A mutex guards this state against the attachments' threads, and the private handlers run
 * with it held.
 */
#include "sim/sim_scanner.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "sim/framing.h"
#include "sim/para_block.h"
#include "sim/protocol.h"
#include "sim/scan_limits.h"
#include "sim/typed_value.h"

namespace krvsim {
namespace {

Clock SteadyClock() {
  const auto start = std::chrono::steady_clock::now();
  return [start] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  };
}

std::string Printable(const Bytes& bytes) {
  std::string text;
  for (uint8_t b : bytes) text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
  return text;
}

std::string Hex(uint8_t byte) {
  static const char kDigits[] = "0123456789abcdef";
  return {kDigits[byte >> 4], kDigits[byte & 15]};
}

// The letter a command belongs to: the counters and their reset are
// maintenance, FIN and CAN end whatever is open, everything else scans.
char SessionOf(const std::string& word, const Bytes& data) {
  if (word == proto::kFin || word == proto::kCan) return 0;
  if (word == proto::kResa) return proto::kSessionMaintenance;
  if (word == proto::kPara && ToText(data).starts_with(proto::kRollerReset)) return proto::kSessionMaintenance;
  return proto::kSessionScan;
}

std::string ImgTokens(const ImgChunk& chunk) {
  std::string tokens;
  if (chunk.first) {
    tokens += proto::kPageStart;
    tokens += LongDecimal(chunk.geometry.pixelsPerLine) + LongDecimal(chunk.geometry.padPerLine) +
              LongDecimal(chunk.geometry.lines);
  }
  tokens += chunk.side == Side::kFront ? proto::kFrontSide : proto::kBackSide;
  if (chunk.last) tokens += proto::kPageEnd;
  return tokens;
}

}  // namespace

// Draws the side again from its record, which keeps sheet number, side and settings instead of
// pixels.
Raster PixelsOf(const SideRecord& side) {
  return PageRenderer(PageLabel{side.sheet, side.side}, side.scan).RenderAll();
}

Bytes StreamOf(const SideRecord& side) {
  return EncodeSide(PageLabel{side.sheet, side.side}, side.scan, side.geometry.padPerLine).stream;
}

// log_ is built from options_, not from the parameter, which has been moved from by then; options_
// therefore has to be declared before log_.
SimScanner::SimScanner(const ScannerModel& model, SimOptions options)
    : model_(model),
      options_(std::move(options)),
      log_(options_.clock ? options_.clock : SteadyClock(), options_.trace),
      counters_(model.counters) {
  if (options_.chunkBytes == 0 || options_.chunkBytes > kMaxChunkBytes || options_.rawPadBytes > kMaxRawPadBytes) {
    throw std::invalid_argument("krvsim: chunk or pad size out of range");
  }
}

void SimScanner::OnWrite(const Bytes& unit, Channel channel) {
  std::lock_guard lock(mutex_);
  if (!pending_.empty()) {
    log_.Add(channel, Event::kNote, std::to_string(pending_.size()) + " reply bytes were never read");
  }
  // An unread reply would otherwise be served as the answer to the command that now arrives.
  pending_.clear();
  pendingLink_ = LinkAction::kNone;
  pendingDelayMs_ = 0;

  // After a header that announced data, the next unit is that data whatever it looks like. The
  // wait ends before the size is checked, so a block of the wrong size is answered as invalid and
  // does not hold up the command after it.
  if (awaitingData_) {
    const CommandHeader header = *awaitingData_;
    awaitingData_.reset();
    log_.Add(channel, Event::kData, Printable(unit), unit);
    if (unit.size() != header.dataLength) {
      log_.Add(channel, Event::kNote,
               "data block of " + std::to_string(unit.size()) + " bytes, announced " +
                   std::to_string(header.dataLength));
      Reply(proto::kInvalid);
      return;
    }
    RunCommand(channel, header.word, unit);
    return;
  }
  if (unit.size() == 2 && unit[0] == proto::kSessionOpen) {
    OpenSession(channel, unit[1]);
    return;
  }
  const std::optional<CommandHeader> header = ParseCommandHeader(unit);
  if (!header) {
    log_.Add(channel, Event::kNote, "not a command header: " + Printable(unit), unit);
    Reply(proto::kInvalid);
    return;
  }
  log_.Add(channel, Event::kCommand, Printable(unit), unit);
  if (header->dataLength > proto::kMaxCommandData) {
    log_.Add(channel, Event::kNote, "data block too long");
    Reply(proto::kInvalid);
    return;
  }
  if (header->dataLength > 0) {
    // No reply yet: it is made when the data block arrives, and a read before that finds nothing
    // ready.
    awaitingData_ = header;
    return;
  }
  RunCommand(channel, header->word, {});
}

// Removes what it returns, so a reply can be fetched in parts: of 100 bytes, a read of 32 leaves
// 68. The link action and the delay go with the first read after the reply and are then cleared.
Answer SimScanner::OnRead(uint32_t count, Channel channel) {
  Answer answer;
  uint32_t delayMs = 0;
  {
    std::lock_guard lock(mutex_);
    const size_t take = std::min<size_t>(count, pending_.size());
    answer.bytes.assign(pending_.begin(), pending_.begin() + take);
    pending_.erase(pending_.begin(), pending_.begin() + take);
    answer.complete = take == count;
    if (!answer.complete) {
      log_.Add(channel, Event::kNote,
               "read of " + std::to_string(count) + " bytes with " + std::to_string(take) + " ready");
    }
    answer.link = pendingLink_;
    pendingLink_ = LinkAction::kNone;
    delayMs = pendingDelayMs_;
    pendingDelayMs_ = 0;
  }
  // Slept after the lock is released, so that the log and the other channel stay usable meanwhile.
  if (delayMs > 0) {
    if (options_.sleep) {
      options_.sleep(delayMs);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
  }
  return answer;
}

void SimScanner::Reply(std::string_view word, std::string_view tokens, const Bytes& data) {
  pending_ = ReplyHeader(word, static_cast<uint32_t>(data.size()), tokens);
  Append(pending_, data);
}

// The answer is a single byte, not a reply header. A planned fault overrides it, and the session
// follows the byte really sent: when that is not the accept value, the former session stays as it
// was.
void SimScanner::OpenSession(Channel channel, uint8_t letter) {
  log_.Add(channel, Event::kSessionOpen, std::string("open ") + static_cast<char>(letter),
           Bytes{proto::kSessionOpen, letter});
  const bool known = letter == proto::kSessionScan || letter == proto::kSessionMaintenance;
  uint8_t ack = known ? proto::kAccept : proto::kRefuse;
  if (const std::optional<uint8_t> fault = plan_.OnSessionOpen()) {
    ack = *fault;
    log_.Add(channel, Event::kNote, "session answered " + Hex(ack));
  }
  if (ack == proto::kAccept) {
    if (session_) log_.Add(channel, Event::kNote, std::string("session reopened, was ") + session_);
    session_ = static_cast<char>(letter);
  }
  pending_ = {ack};
}

// Logs a command that does not belong to the open session, but refuses it only when the plan is
// strict; otherwise a scan command in a maintenance session still runs. CAN and FIN pass in any
// session or none.
bool SimScanner::SessionAllows(Channel channel, const std::string& word, const Bytes& data) {
  const char wanted = SessionOf(word, data);
  if (wanted == 0 || wanted == session_) return true;
  const std::string problem = session_ ? word + " in a '" + session_ + "' session" : word + " without a session";
  log_.Add(channel, Event::kNote, problem);
  return !plan_.Strict();
}

// Takes the first answer that applies: a session refusal, busy, a planned reply, and last the real
// handling. A command that is busy or has a planned reply therefore changes no scan state.
void SimScanner::RunCommand(Channel channel, const std::string& word, const Bytes& data) {
  const CommandFaults faults = plan_.OnCommand(word);
  if (!SessionAllows(channel, word, data)) {
    Reply(proto::kInvalid);
  } else if (faults.busy) {
    log_.Add(channel, Event::kNote, "busy");
    Reply(word, proto::kBusy);
  } else if (!faults.reply.empty()) {
    log_.Add(channel, Event::kNote, "answered " + faults.reply);
    // A planned reply starting with '#' is a token behind the command's own word; anything else
    // takes the place of the word.
    if (faults.reply[0] == '#') {
      Reply(word, faults.reply);
    } else {
      Reply(faults.reply);
    }
  } else {
    Dispatch(channel, word, data);
  }
  // Set after the handling, since IMG may have chosen a link action itself; one planned for the
  // command wins over it.
  if (faults.link != LinkAction::kNone) pendingLink_ = faults.link;
}

// Only PARA and RESA may bring data; PARA needs it and RESA can do without. An IMG with a data
// block is therefore invalid, while an unknown word is reported as unknown with or without data.
void SimScanner::Dispatch(Channel channel, const std::string& word, const Bytes& data) {
  const bool takesData = word == proto::kPara || word == proto::kResa;
  const bool known = takesData || word == proto::kInfo || word == proto::kCapa || word == proto::kStat ||
                     word == proto::kTrdt || word == proto::kImg || word == proto::kCan || word == proto::kFin;
  if (!known) {
    Reply(proto::kUnknown);
  } else if ((!takesData && !data.empty()) || (word == proto::kPara && data.empty())) {
    Reply(proto::kInvalid);
  } else if (word == proto::kInfo || word == proto::kCapa) {
    Reply(word, {}, ToBytes(word == proto::kInfo ? InfoReply(model_) : CapaReply(model_)));
  } else if (word == proto::kPara) {
    HandlePara(channel, data);
  } else if (word == proto::kStat) {
    HandleStat(channel);
  } else if (word == proto::kTrdt) {
    if (job_) job_->transferring = true;
    Reply(job_ ? word : proto::kInvalid);
  } else if (word == proto::kImg) {
    HandleImg(channel);
  } else if (word == proto::kResa) {
    HandleResa(data);
  } else {
    // CAN ends the scan, FIN the session as well.
    job_.reset();
    // A side cut off here keeps its entry in sent_, with complete still false.
    page_.reset();
    if (word == proto::kFin) {
      selectedSource_.reset();
      session_ = 0;
    }
    Reply(word);
  }
}

// A request that fails a check is turned into a ParaError, so parsing errors and limits end in the
// one refusal below. A refused block leaves job, source and counters as they were.
void SimScanner::HandlePara(Channel channel, const Bytes& data) {
  ParaRequest request = ParseParaBlock(data);
  if (auto* scan = std::get_if<ScanSettings>(&request)) {
    if (std::optional<std::string> problem = FitScanToModel(*scan, model_)) {
      // Ends the life of the settings scan points to, so scan must not be used from here on.
      request = ParaError{*problem};
    } else {
      selectedSource_ = scan->source;
      page_.reset();
      job_ = Job{*scan};
    }
  } else if (auto* only = std::get_if<SourceOnly>(&request)) {
    selectedSource_ = only->source;
  } else if (auto* reset = std::get_if<RollerReset>(&request)) {
    if (reset->value > kMaxCounter) {
      request = ParaError{"roller counter beyond seven digits"};
    } else {
      counters_.roller = reset->value;
    }
  }
  if (auto* error = std::get_if<ParaError>(&request)) {
    log_.Add(channel, Event::kNote, "PARA refused: " + error->problem);
    Reply(proto::kPara, proto::kParaFail);
    return;
  }
  Reply(proto::kPara);
}

// The state words of the STAT data; an empty feeder shows once the feeder
// was chosen as the source in this session.
void SimScanner::HandleStat(Channel channel) {
  std::string data;
  std::string header;
  for (const StateFault& state : plan_.OnStatus()) {
    if (!state.inHeader) {
      data += state.word;
    } else if (header.size() + state.word.size() <= proto::kTokenAreaSize) {
      header += state.word;
    } else {
      log_.Add(channel, Event::kNote, "no room in the header for " + state.word);
    }
  }
  // While a page is being sent the last sheet may have left the feeder already, so empty is held
  // back until that page is finished with.
  if (selectedSource_ && *selectedSource_ != Source::kFlatbed && feeder_.Empty() && !page_) {
    data += proto::kStatePaperEmpty;
  }
  Reply(proto::kStat, header, ToBytes(data));
}

bool SimScanner::StartPage(Channel channel) {
  const ScanSettings& scan = job_->scan;
  uint32_t sheet = 0;
  if (scan.Feeder()) {
    if (feeder_.Empty()) {
      Reply(proto::kImg, proto::kFeederPaperEmpty);
      return false;
    }
    // Asked about the next sheet before it is fed. A jammed or double-fed sheet leaves the feeder
    // too, uncounted, so the next IMG goes on with the sheet after it.
    if (const std::optional<SheetFault::Kind> fault = plan_.OnFeed(feeder_.NextSheet())) {
      const bool jam = *fault == SheetFault::Kind::kJam;
      log_.Add(channel, Event::kNote, std::string(jam ? "paper jam" : "double feed") + " at sheet " +
                                          std::to_string(feeder_.NextSheet()));
      feeder_.Feed();
      Reply(proto::kImg, jam ? proto::kFeederPaperJam : proto::kFeederDoubleFeed);
      return false;
    }
    sheet = feeder_.Feed();
    // Counted per sheet: a duplex sheet adds one to duplex and one to roller, not one for each
    // side.
    Count(scan.Duplex() ? counters_.duplex : counters_.simplex);
    Count(counters_.roller);
  } else {
    sheet = ++flatbedPages_;
    Count(counters_.glass);
  }
  page_.emplace(sheet, scan, plan_.Order(), options_.chunkBytes, options_.rawPadBytes);
  return true;
}

void SimScanner::HandleImg(Channel channel) {
  if (!job_ || !job_->transferring) {
    Reply(proto::kInvalid);
    return;
  }
  // Stays in force until a new PARA replaces the job or CAN or FIN ends it.
  if (job_->cancelled) {
    Reply(proto::kImg, proto::kCancelled);
    return;
  }
  if (!page_ && !StartPage(channel)) return;

  ImgChunk chunk;
  try {
    chunk = page_->Next();
  } catch (const std::exception& e) {
    // Out of memory for a huge raw page, or libjpeg refusing: the scanner fails the page.
    log_.Add(channel, Event::kNote, std::string("cannot make the page: ") + e.what());
    Reply(proto::kImg, job_->scan.Feeder() ? proto::kFeederFatal : proto::kFlatbedFatal);
    page_.reset();
    return;
  }
  const size_t side = chunk.side == Side::kFront ? 0 : 1;
  if (chunk.first) {
    // Remembers where the side's record sits, so that front and back chunks may alternate: with 4
    // records present, front gets index 4 and back 5, and the last front chunk completes number 4.
    sideRecord_[side] = sent_.size();
    sent_.push_back({page_->Sheet(), chunk.side, job_->scan, chunk.geometry, chunk.streamBytes, chunk.fingerprint,
                     false});
  }
  if (chunk.last) sent_[sideRecord_[side]].complete = true;

  std::string tokens = ImgTokens(chunk);
  const std::optional<PageFault::Kind> fault = plan_.OnPageReply(page_->Sheet(), page_->Replies());
  // The cancel mark goes out with this chunk and its data; from the next IMG on the mark comes
  // alone.
  if (fault == PageFault::Kind::kCancel) tokens += proto::kCancelled;
  Reply(proto::kImg, tokens, chunk.data);
  pendingDelayMs_ = plan_.BlockDelayMs();

  if (fault) {
    log_.Add(channel, Event::kNote,
             std::string(fault == PageFault::Kind::kCancel ? "cancel" : "link close") + " at sheet " +
                 std::to_string(page_->Sheet()) + " reply " + std::to_string(page_->Replies()));
  }
  if (fault == PageFault::Kind::kClose) pendingLink_ = LinkAction::kClose;
  if (fault == PageFault::Kind::kCancel) {
    job_->cancelled = true;
    page_.reset();
  } else if (page_->Done()) {
    page_.reset();
  }
}

// Reads the data as units of four characters, each naming a source; no data asks for both. Order
// and repeats do not matter, as glass is reported first and each group once. One unknown unit
// refuses the whole request.
void SimScanner::HandleResa(const Bytes& data) {
  bool glass = data.empty();
  bool feeder = data.empty();
  const std::string units = ToText(data);
  for (size_t at = 0; at < units.size(); at += 4) {
    const std::string_view unit = std::string_view(units).substr(at, 4);
    if (unit == proto::kSourceFeeder) {
      feeder = true;
    } else if (unit == proto::kSourceFlatbed) {
      glass = true;
    } else {
      Reply(proto::kInvalid);
      return;
    }
  }
  std::string text;
  if (glass) text += std::string(proto::kGlassCount) + LongDecimal(counters_.glass);
  if (feeder) {
    text += std::string(proto::kSimplexCount) + LongDecimal(counters_.simplex);
    text += std::string(proto::kDuplexCount) + LongDecimal(counters_.duplex);
    text += std::string(proto::kRollerCount) + LongDecimal(counters_.roller);
  }
  Reply(proto::kResa, {}, ToBytes(text));
}

void SimScanner::AddFault(std::string_view form) { AddFault(ParseFault(form)); }

void SimScanner::AddFault(const Fault& fault) {
  std::lock_guard lock(mutex_);
  // Not kept in the plan: the counters take the new values at once, all of them.
  if (auto* counters = std::get_if<CounterSetting>(&fault)) {
    counters_ = counters->counters;
  } else {
    plan_.Add(fault);
  }
}

void SimScanner::LoadFeeder(uint32_t sheets) {
  std::lock_guard lock(mutex_);
  feeder_.Load(sheets);
}

uint32_t SimScanner::SheetsLeft() const {
  std::lock_guard lock(mutex_);
  return feeder_.Remaining();
}

Counters SimScanner::CurrentCounters() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

char SimScanner::SessionLetter() const {
  std::lock_guard lock(mutex_);
  return session_;
}

ReadyFault SimScanner::OnConnect(Channel channel) {
  std::lock_guard lock(mutex_);
  log_.Add(channel, Event::kLink, "connected");
  return plan_.OnConnect();
}

// Takes the mutex, so code that already holds it writes to log_ directly.
void SimScanner::Note(Channel channel, Event event, std::string text) {
  std::lock_guard lock(mutex_);
  log_.Add(channel, event, std::move(text));
}

std::vector<LogEntry> SimScanner::Log() const {
  std::lock_guard lock(mutex_);
  return log_.Entries();
}

std::vector<SideRecord> SimScanner::SentSides() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

}  // namespace krvsim
