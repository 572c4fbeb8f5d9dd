// The simulated scanner's protocol engine: one model with its feeder,
// flatbed, counters, session and current scan, driven by byte units. Each
// write the driver makes is one OnWrite; each read of n bytes is one
// OnRead(n). The network link and the SCSI target carry these units; tests
// may also call them directly.
//
// Thread-safe: the attachments call in from their own threads, and one lock
// guards all state. The slow scanner's wait happens outside the lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/bytes.h"
#include "sim/command_log.h"
#include "sim/counters.h"
#include "sim/fault_plan.h"
#include "sim/feeder.h"
#include "sim/model.h"
#include "sim/framing.h"
#include "sim/page_renderer.h"
#include "sim/page_transfer.h"
#include "sim/scan_settings.h"
#include "sim/side_encoder.h"

namespace krvsim {

// An image chunk must fit one SCSI READ(6); pad stays a small part of a line.
inline constexpr uint32_t kMaxChunkBytes = 1024 * 1024;
inline constexpr uint32_t kMaxRawPadBytes = 4096;

struct SimOptions {
  uint32_t chunkBytes = 32 * 1024;  // image bytes per IMG reply, 1 to kMaxChunkBytes
  uint32_t rawPadBytes = 4;         // pad bytes after every raw line, up to kMaxRawPadBytes
  bool trace = false;               // print every log entry to stderr
  Clock clock;                      // the log's milliseconds; the steady clock when empty
  std::function<void(uint32_t ms)> sleep;  // the slow scanner's waits; a real sleep when empty
};

// The bytes of one read, and what the network link is to do with them.
struct Answer {
  Bytes bytes;
  bool complete = true;  // false: fewer bytes were ready than asked for
  LinkAction link = LinkAction::kNone;
};

// One side the scanner sent (or began to send).
struct SideRecord {
  uint32_t sheet = 0;
  Side side = Side::kFront;
  ScanSettings scan;
  SideGeometry geometry;
  uint32_t streamBytes = 0;
  uint64_t fingerprint = 0;  // of the whole stream, pad bytes included
  bool complete = false;     // its last chunk went out
};

// The pixels of a side the scanner sent, rendered again (rendering is the
// same every time): gray or RGB samples; for a bitonal side the gray it was
// thresholded from (black below the scan's threshold, 128 without one).
Raster PixelsOf(const SideRecord& side);
// The side's bytes exactly as they were sent, pad bytes included.
Bytes StreamOf(const SideRecord& side);

class SimScanner {
 public:
  // Throws std::invalid_argument when an option is out of range.
  explicit SimScanner(const ScannerModel& model, SimOptions options = {});

  void OnWrite(const Bytes& unit, Channel channel = Channel::kDirect);
  Answer OnRead(uint32_t count, Channel channel = Channel::kDirect);

  // A fault in the text form of ParseFault (throws std::invalid_argument), or as a value.
  void AddFault(std::string_view form);
  void AddFault(const Fault& fault);

  void LoadFeeder(uint32_t sheets);
  uint32_t SheetsLeft() const;
  Counters CurrentCounters() const;
  // The open session's letter, 0 when none is open.
  char SessionLetter() const;

  // The network link's faults for a new connection.
  ReadyFault OnConnect(Channel channel);
  // An entry from an attachment: connections, link messages, slips.
  void Note(Channel channel, Event event, std::string text);

  std::vector<LogEntry> Log() const;
  std::vector<SideRecord> SentSides() const;
  const ScannerModel& Model() const { return model_; }

 private:
  struct Job {
    ScanSettings scan;
    bool transferring = false;  // TRDT came
    bool cancelled = false;     // the scanner reported a cancel
  };

  void Reply(std::string_view word, std::string_view tokens = {}, const Bytes& data = {});
  void RunCommand(Channel channel, const std::string& word, const Bytes& data);
  void Dispatch(Channel channel, const std::string& word, const Bytes& data);
  bool SessionAllows(Channel channel, const std::string& word, const Bytes& data);
  void OpenSession(Channel channel, uint8_t letter);
  void HandleStat(Channel channel);
  void HandlePara(Channel channel, const Bytes& data);
  void HandleImg(Channel channel);
  bool StartPage(Channel channel);
  void HandleResa(const Bytes& data);

  const ScannerModel& model_;
  const SimOptions options_;
  mutable std::mutex mutex_;  // guards everything below
  CommandLog log_;
  FaultPlan plan_;
  Feeder feeder_;
  Counters counters_;
  char session_ = 0;
  std::optional<CommandHeader> awaitingData_;
  std::optional<Source> selectedSource_;
  std::optional<Job> job_;
  std::optional<PageTransfer> page_;
  uint32_t flatbedPages_ = 0;
  size_t sideRecord_[2] = {0, 0};  // entries of sent_ for the page's front and back
  std::vector<SideRecord> sent_;
  Bytes pending_;  // the rest of the reply the driver has not read yet
  LinkAction pendingLink_ = LinkAction::kNone;
  uint32_t pendingDelayMs_ = 0;
};

}  // namespace krvsim
