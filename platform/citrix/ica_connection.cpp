/*
 * Plays the client engine around a virtual driver: Connect loads and opens it, the driver calls
 * back through CallWd to open a channel and install its write hook, and a thread then carries
 * packets both ways. Session packets go from the channel's toClient queue to the driver's arrival
 * procedure; driver output is built by Reserve, AppendHeader, Append and Write and lands in
 * toSession. The queues are touched under the wait lock, which is not held during calls into the
 * driver because Reserve and Write take it themselves. Disconnect joins the thread before the
 * driver is closed.
 */
#include "citrix/ica_connection.h"

#include <chrono>
#include <cstring>

#include "citrix/ica_channel.h"
#include "win32/kobject.h"

namespace zefwin {
namespace {

// The number the engine gives the one channel it opens.
constexpr uint16_t kChannelNumber = 5;
constexpr size_t kChannelNameLength = 7;
// How often the engine polls a driver that has not woken it.
constexpr std::chrono::milliseconds kPollInterval{1};
// The outputs taken from the driver before the engine delivers again.
constexpr int kPollsPerRound = 64;

// The pointer is the `this` that Connect puts in the open record and SetWriteHook in the hook's
// `wd`; the driver hands it back unchanged.
IcaConnection& Of(void* engine) { return *static_cast<IcaConnection*>(engine); }

}  // namespace

IcaConnection::IcaConnection(IcaLinkProc load, IcaConnectionOptions options)
    : load_(load), options_(std::move(options)) {}

IcaConnection::~IcaConnection() { Disconnect(); }

int IcaConnection::Connect() {
  {
    auto waitLock = LockWaits();
    if (IcaSessionConnected() || driverOpen_ || !load_) return ICA_BAD_REQUEST;
    // The session exists from here; its channel once the driver opened one.
    SetIcaSession(&options_.clientName, nullptr);
    ownsSession_ = true;
  }
  driver_ = IcaVirtualDriver{0, this, 0};
  int answer = load_(&link_);
  // The entries are called through a table of fixed layout, so a missing or shorter table is
  // refused before `open` is read from it.
  if (answer == ICA_OK && (!link_.entries || link_.entryCount < ICA_DRIVER_ENTRY_COUNT)) answer = ICA_BAD_REQUEST;
  uint16_t size = 0;
  if (answer == ICA_OK) {
    IcaOpenRecord open{this, &IcaConnection::CallWd, &IcaConnection::LibraryProcedures, 0};
    answer = link_.entries->open(&driver_, &open, &size);
    // Kept apart from the answer: if a later step fails, Unload still has to close a driver that
    // opened, but not one that refused to.
    driverOpen_ = answer == ICA_OK;
  }
  // OpenChannel sets channel_ during the open call; a driver that opened without asking for a
  // channel leaves nothing to carry packets.
  if (answer == ICA_OK && !channel_) answer = ICA_NO_SUCH_CHANNEL;
  if (answer == ICA_OK) {
    IcaInfoRecord record{&info_, sizeof info_};
    answer = link_.entries->info(&driver_, &record, &size);
  }
  if (answer != ICA_OK) {
    Unload();
    return answer;
  }
  {
    auto waitLock = LockWaits();
    // The information record is stored before the channel is published, so the session side does
    // not find it unfilled.
    channel_->info = info_;
    SetIcaSession(&options_.clientName, channel_);
    stopping_ = false;
  }
  thread_ = std::thread([this] { Run(); });
  return ICA_OK;
}

void IcaConnection::Disconnect() {
  if (thread_.joinable()) {
    {
      // The lock ends with this block, before the join: Run needs it to see stopping_, so joining
      // while holding it would deadlock.
      auto waitLock = LockWaits();
      stopping_ = true;
      NotifyWaiters();
    }
    thread_.join();
  }
  Unload();
}

void IcaConnection::Unload() {
  {
    auto waitLock = LockWaits();
    if (channel_) channel_->connected = false;
    // Only the connection that made the session clears it; destroying one whose Connect was
    // refused leaves the other's session in place.
    if (ownsSession_) SetIcaSession(nullptr, nullptr);
    ownsSession_ = false;
    NotifyWaiters();
  }
  uint16_t size = 0;
  if (driverOpen_) link_.entries->close(&driver_, nullptr, &size);
  driverOpen_ = false;
  if (link_.entries) link_.entries->unload(&link_);
  // With the link emptied, a second Unload, as from the destructor after Disconnect, calls no
  // driver entry.
  link_ = IcaDriverLink{};
}

void IcaConnection::Run() {
  uint16_t size = 0;
  for (;;) {
    std::deque<std::vector<uint8_t>> deliveries;
    {
      auto waitLock = LockWaits();
      if (stopping_) return;
      // Taking the whole queue at once lets the deliveries run without the lock while the session
      // queues more.
      deliveries.swap(channel_->toClient);
    }
    for (const std::vector<uint8_t>& packet : deliveries)
      if (arrival_) arrival_(arrivalDriver_, channel_->number, packet.data(), static_cast<uint16_t>(packet.size()));
    int answer = ICA_OK;
    // Polling goes on while the driver answers ICA_OK. With three outputs waiting, the fourth poll
    // answers ICA_NOTHING_TO_SEND and ends the round.
    for (int i = 0; i < kPollsPerRound && answer == ICA_OK; ++i) answer = link_.entries->poll(&driver_, nullptr, &size);
    auto waitLock = LockWaits();
    if (answer != ICA_OK && answer != ICA_NOTHING_TO_SEND) pollFailures_.push_back(answer);
    // The queue is tested and the wait begun under one hold of the lock, so a write queued in
    // between cannot be missed. After a full round of ICA_OK there is no wait, as more output may
    // follow.
    if (!stopping_ && channel_->toClient.empty() && answer != ICA_OK) WaitCondition().wait_for(waitLock, kPollInterval);
  }
}

// ---- The engine's calls, made by the driver ----

int IcaConnection::CallWd(void* engine, uint16_t function, void* parameters) {
  auto* record = static_cast<IcaWdRecord*>(parameters);
  if (!engine || !record || !record->buffer) return ICA_MISSING_POINTER;
  if (function == ICA_WD_QUERY_INFORMATION && record->infoClass == ICA_WD_OPEN_CHANNEL)
    return Of(engine).OpenChannel(*record);
  if (function == ICA_WD_SET_INFORMATION && record->infoClass == ICA_WD_WRITE_HOOK)
    return Of(engine).SetWriteHook(*record);
  return ICA_BAD_REQUEST;
}

int IcaConnection::OpenChannel(IcaWdRecord& record) {
  if (record.length < sizeof(IcaOpenChannel)) return ICA_BUFFER_TOO_SMALL;
  auto& open = *static_cast<IcaOpenChannel*>(record.buffer);
  // The bounded length keeps an unterminated name from being read past its field: eight letters
  // without a NUL give 8 and are refused.
  const size_t length = strnlen(open.name, sizeof open.name);
  if (length == 0 || length > kChannelNameLength || channel_) return ICA_NO_SUCH_CHANNEL;
  channel_ = std::make_shared<IcaChannelState>();
  channel_->name.assign(open.name, length);
  channel_->number = kChannelNumber;
  channel_->wdMaximumWriteSize = options_.wdMaximumWriteSize;
  open.channel = kChannelNumber;
  return ICA_OK;
}

int IcaConnection::SetWriteHook(IcaWdRecord& record) {
  if (record.length < sizeof(IcaWriteHook)) return ICA_BUFFER_TOO_SMALL;
  auto& hook = *static_cast<IcaWriteHook*>(record.buffer);
  // The channel has to be opened first, and the hook must name the number that OpenChannel
  // answered.
  if (!channel_ || hook.channel != channel_->number) return ICA_NO_SUCH_CHANNEL;
  if (!hook.arrival) return ICA_MISSING_POINTER;
  arrival_ = hook.arrival;
  arrivalDriver_ = hook.driver;
  hook.wd = this;
  hook.reserve = &IcaConnection::Reserve;
  hook.append = &IcaConnection::Append;
  hook.write = &IcaConnection::Write;
  hook.appendHeader = &IcaConnection::AppendHeader;
  hook.maximumWriteSize = options_.wdMaximumWriteSize;
  return ICA_OK;
}

int IcaConnection::LibraryProcedures(void* engine, const char* name, const void** procedures) {
  if (!engine || !name || !procedures) return ICA_MISSING_POINTER;
  Of(engine).libraries_.emplace_back(name);
  // No library's procedures are served: a table without entries.
  static const void* const kNoProcedures[1] = {nullptr};
  *procedures = kNoProcedures;
  return ICA_OK;
}

// ---- The output functions, called by the driver's poll on the engine's thread ----

int IcaConnection::Reserve(void* wd, uint16_t size) {
  IcaConnection& engine = Of(wd);
  {
    auto waitLock = LockWaits();
    if (engine.refuseReserves_ > 0) {
      --engine.refuseReserves_;
      return ICA_TRY_AGAIN_LATER;
    }
  }
  // The size counts the header too. A granted reservation drops whatever an unfinished earlier
  // output had collected.
  if (size > engine.options_.wdMaximumWriteSize) return ICA_BUFFER_TOO_SMALL;
  engine.output_.clear();
  engine.outputExpected_ = size;
  engine.outputReserved_ = true;
  return ICA_OK;
}

int IcaConnection::AppendHeader(void* wd, uint16_t channel, uint16_t length) {
  IcaConnection& engine = Of(wd);
  // Reserve(104) followed by a header for 100 bytes fits, as 100 + 4 is 104, and the expected
  // count drops to 100. The header itself is not stored. Widening to 32 bits keeps a length near
  // 65535 from wrapping.
  if (!engine.outputReserved_ || !engine.output_.empty() || channel != engine.channel_->number ||
      uint32_t{length} + ICA_VD_HEADER_SIZE > engine.outputExpected_)
    return ICA_BAD_REQUEST;
  // What follows the header is to be exactly `length` bytes.
  engine.outputExpected_ = length;
  engine.output_.reserve(length);
  return ICA_OK;
}

int IcaConnection::Append(void* wd, const uint8_t* bytes, uint16_t length) {
  IcaConnection& engine = Of(wd);
  if (!bytes) return ICA_MISSING_POINTER;
  // A piece that would overrun the announced length is refused whole, leaving the bytes collected
  // so far as they were.
  if (!engine.outputReserved_ || engine.output_.size() + length > engine.outputExpected_) return ICA_BAD_REQUEST;
  engine.output_.insert(engine.output_.end(), bytes, bytes + length);
  return ICA_OK;
}

int IcaConnection::Write(void* wd) {
  IcaConnection& engine = Of(wd);
  // An output goes out only when it is exactly as long as announced; a refused one stays reserved,
  // so the missing bytes can still be appended.
  if (!engine.outputReserved_ || engine.output_.size() != engine.outputExpected_ || engine.output_.empty())
    return ICA_BAD_REQUEST;
  engine.outputReserved_ = false;
  auto waitLock = LockWaits();
  // The size is recorded before the move below empties the buffer.
  engine.driverWrites_.push_back(static_cast<uint32_t>(engine.output_.size()));
  engine.channel_->toSession.push_back(std::move(engine.output_));
  engine.output_.clear();
  NotifyWaiters();
  return ICA_OK;
}

// ---- What a test looks at ----

void IcaConnection::RefuseReserves(int count) {
  auto waitLock = LockWaits();
  // Replaces any count still left instead of adding to it.
  refuseReserves_ = count;
}

std::vector<uint32_t> IcaConnection::SessionWrites() const {
  auto waitLock = LockWaits();
  // The channel outlives Unload, so the counts can still be read after Disconnect.
  return channel_ ? channel_->sessionWrites : std::vector<uint32_t>();
}

std::vector<uint32_t> IcaConnection::DriverWrites() const {
  auto waitLock = LockWaits();
  return driverWrites_;
}

std::vector<int> IcaConnection::PollFailures() const {
  auto waitLock = LockWaits();
  return pollFailures_;
}

std::vector<std::string> IcaConnection::LibrariesAsked() const { return libraries_; }

uint16_t IcaConnection::ChannelNumber() const { return channel_ ? channel_->number : 0; }

std::string IcaConnection::ChannelName() const { return channel_ ? channel_->name : std::string(); }

}  // namespace zefwin
