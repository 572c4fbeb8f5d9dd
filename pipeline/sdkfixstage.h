// What the fix-up stages share: their own queues, the data message a stage
// is filling, the end of a run that a stage's failure cut short, the image
// attributes they follow, and the skeleton of the stages that decide at a
// window's first data how to reshape it. Everything here runs on the
// thread that reads the scan queue.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "include/sdk.h"
#include "include/sdkfixq.h"
#include "include/sdkmsg.h"
#include "include/sdkqueue.h"

// The most pixels a line may have.
constexpr uint32_t SDK_FIX_MAX_WIDTH = 1u << 20;

// Reader thread helpers over a stage's own queues, which only that thread
// touches: the next message or null, and deleting all.
SDKMsgC* SDKTakeIfAny(SDKQueueC& queue);
void SDKDeleteAll(SDKQueueC& queue);

// How a stage makes its data messages: their inline size and a maker that
// answers null when memory runs out.
struct SDKFixDataKindC {
  uint32_t capacity;
  SDKMsgDataBaseC* (*make)();
};
template <uint32_t N>
inline constexpr SDKFixDataKindC SDKFixDataKind{N, []() -> SDKMsgDataBaseC* { return SDKNew<SDKMsgDataC<N>>(); }};

// The data message a stage is filling, put into the stage's ready queue
// once it holds the limit (whole lines, or as many bytes as it takes).
class SDKFixOutputC {
 public:
  SDKFixOutputC(SDKQueueC& ready, SDKFixDataKindC kind) : ready_(ready), kind_(kind), limit_(kind.capacity) {}
  SDKFixOutputC(const SDKFixOutputC&) = delete;
  SDKFixOutputC& operator=(const SDKFixOutputC&) = delete;

  uint32_t GetCapacity() const { return kind_.capacity; }
  // The bytes after which a message goes out: 1 up to the capacity.
  void SetLimit(uint32_t bytes);
  // n contiguous bytes (1 up to the limit, else -4501) in the message being
  // filled, a new one when they do not fit; Commit counts them. -4500 when
  // no message can be made (here and wherever a message is begun).
  uint8_t* Reserve(uint32_t n);
  // The free bytes of the message being filled (room: at least 1).
  uint8_t* Free(uint32_t& room);
  // Counts n bytes written at the last Reserve or Free; a message at the
  // limit goes out.
  void Commit(uint32_t n);
  // Copies n bytes over as many messages as they need.
  void Append(const uint8_t* bytes, uint32_t n);

  // Output in lines of `lineBytes` (1 up to SDKPackC::kMaxLineBytes): a
  // message holds whole lines, at most `maxLines`; a line longer than a
  // message is built aside and split over messages filled whole.
  void SetLines(uint32_t lineBytes, uint32_t maxLines);
  // Where the next line is written; EndLine counts it.
  uint8_t* BeginLine() { return wideLine_.empty() ? Reserve(lineBytes_) : wideLine_.data(); }
  void EndLine();
  // A message with data goes out.
  void Flush();
  // The message being filled is deleted.
  void Discard() { filling_.reset(); }

 private:
  SDKQueueC& ready_;
  SDKFixDataKindC kind_;
  uint32_t limit_;
  std::unique_ptr<SDKMsgDataBaseC> filling_;
  uint32_t count_ = 0;
  uint32_t lineBytes_ = 0;
  std::vector<uint8_t> wideLine_;
};

// Writes single bytes into an output: the stages that turn pixels into
// other pixels one at a time. Done counts what was written.
class SDKFixCursorC {
 public:
  explicit SDKFixCursorC(SDKFixOutputC& output) : output_(output) { out_ = output_.Free(room_); }
  void Put(uint8_t byte) {
    if (used_ == room_) {
      output_.Commit(used_);
      out_ = output_.Free(room_);
      used_ = 0;
    }
    out_[used_++] = byte;
  }
  void Done() {
    output_.Commit(used_);
    used_ = 0;
  }

 private:
  SDKFixOutputC& output_;
  uint8_t* out_ = nullptr;
  uint32_t room_ = 0;
  uint32_t used_ = 0;
};

// What a reshaping stage keeps besides its own state: the messages it made
// ready, the data message it is filling, and whether it is dropping the
// rest of a run its failure ended.
class SDKFixCoreC {
 public:
  SDKFixCoreC(SDKScanQueueC& gate, SDKFixDataKindC kind) : gate_(gate), output_(ready_, kind) {}

  SDKQueueC& Ready() { return ready_; }
  SDKFixOutputC& Output() { return output_; }
  // The run's end for the reader after a failure of the stage's own: the
  // Error carrying `code`. What the stage holds is deleted.
  SDKMsgC* Fail(long code);
  // While a failed run is dropped: deletes `msg` (a WindowDone releases its
  // window) and answers true; the run's end ends the dropping.
  bool Drops(SDKMsgC* msg);
  // The end of a window (WindowDone, Error) or of the run, handed up after
  // what is being filled; at the run's end that is deleted instead.
  // Answers null: the message waits in the ready queue.
  SDKMsgC* Close(SDKMsgPtr end);
  // Deletes what the stage holds and ends a dropping.
  void Clear();

 private:
  SDKScanQueueC& gate_;
  SDKQueueC ready_;
  SDKFixOutputC output_;
  bool dropping_ = false;
};

// The loop of a reshaping stage's Get: the ready messages first, then the
// next message from below given to `reshape`, which answers the message
// to hand up (after what is ready) or null when it kept or deleted it. A
// failure of `reshape` calls `reset` to forget the window and ends the run
// (SDKFixCoreC::Fail).
template <class Below, class Reshape, class Reset>
SDKMsgC* SDKFixRun(SDKFixCoreC& core, Below below, Reshape reshape, Reset reset) {
  for (;;) {
    if (SDKMsgC* ready = SDKTakeIfAny(core.Ready())) return ready;
    SDKMsgC* msg = below();
    if (!msg) return nullptr;  // a reader's time-out below
    if (core.Drops(msg)) continue;
    long code = 0;
    try {
      SDKMsgC* out = reshape(SDKMsgPtr(msg));
      if (!out) continue;
      if (core.Ready().IsEmpty()) return out;
      core.Ready().Put(out);
      continue;
    } catch (const SDKErrorC& error) {
      code = error.code;
    } catch (const std::bad_alloc&) {
      code = SDK_ERR_OUT_OF_MEMORY;
    }
    reset();
    return core.Fail(code);
  }
}

// A value from the image's tags that a stage needs within [low, high]:
// -4501 outside.
uint32_t SDKFixInRange(long value, uint32_t low, uint32_t high);
// The bytes of a line of `pixels` pixels of `bitsPerPixel` bits; -4501 past
// SDKPackC::kMaxLineBytes.
uint32_t SDKFixLineBytes(uint32_t pixels, uint32_t bitsPerPixel);

// The image attributes a stage follows, with the values it assumes until
// their tags pass.
struct SDKFixAttrsC {
  long samplesPerPixel = 1;
  long bitsPerSample = 1;
  long compression = SDK_COMPRESSION_NONE;
  long photometric = SDK_PHOTOMETRIC_WHITE_IS_ZERO;
  long planar = SDK_PLANAR_CHUNKY;
  long imageWidth = 1728;

  // Takes the value of a tag message that carries one of them.
  void Follow(const SDKMsgC& msg);
};

// A stage that decides at each window's first data whether it reshapes the
// window, announcing changed attributes before that data. The window's end
// (WindowDone, an Error, ScanDone) hands up what is being filled before it.
class SDKFixWindowStageC {
 public:
  SDKFixWindowStageC(SDKScanQueueC& gate, SDKFixDataKindC kind) : core_(gate, kind) {}
  virtual ~SDKFixWindowStageC() = default;
  SDKFixWindowStageC(const SDKFixWindowStageC&) = delete;
  SDKFixWindowStageC& operator=(const SDKFixWindowStageC&) = delete;

  // The stage's Get over `below`, the Get of the stage under it.
  template <class Below>
  SDKMsgC* Get(Below below) {
    return SDKFixRun(
        core_, below, [this](SDKMsgPtr msg) { return Reshape(std::move(msg)); }, [this] { EndWindow(); });
  }

 protected:
  // A private tag the stage reads: true when it is deleted.
  virtual bool TakeTag(const SDKMsgTagLongC&) { return false; }
  virtual void OnWindowStart() {}
  // At the window's first data: whether the stage reshapes the window.
  virtual bool Decide() = 0;
  // A data message of a window the stage reshapes: the message to hand up,
  // or null when it went into the output.
  virtual SDKMsgC* ReshapeData(SDKMsgPtr data) = 0;
  // The window ended, or the stage failed in it.
  virtual void OnWindowEnd() {}

  SDKFixOutputC& Output() { return core_.Output(); }
  SDKQueueC& Ready() { return core_.Ready(); }
  const SDKFixAttrsC& Attrs() const { return attrs_; }

 private:
  SDKMsgC* Reshape(SDKMsgPtr msg);
  void EndWindow();

  SDKFixCoreC core_;
  SDKFixAttrsC attrs_;
  bool windowStart_ = false;
  bool active_ = false;
};

// The level of a stage in the chain. Every Stage is built on the scan
// queue (the window gate) and has Get(below), below giving the next
// message of the level under it.
template <class Below, class Stage>
SDKFixLevelC<Below, Stage>::SDKFixLevelC() : stage_(std::make_unique<Stage>(*this)) {}

template <class Below, class Stage>
SDKFixLevelC<Below, Stage>::~SDKFixLevelC() = default;

template <class Below, class Stage>
SDKMsgC* SDKFixLevelC<Below, Stage>::Get(long timeoutMs, SDKAbortProc abort, long unused) {
  return stage_->Get([&] { return Below::Get(timeoutMs, abort, unused); });
}

template <class Below, class Stage>
void SDKFixLevelC<Below, Stage>::ClearStage() {
  stage_ = std::make_unique<Stage>(*this);
}
