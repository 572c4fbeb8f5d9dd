// The fix-up stages of the scan queue: the chain of classes above
// SDKScanQueueC that reshapes what the scan thread puts into the form the
// host asked for. The driver's scan queue is one SDKFixJPEGQueueC.
//
// Each stage overrides Get only: it takes a message from the stage below,
// reshapes it and hands it up, and keeps messages it made ready earlier in
// a queue of its own that Get empties first. So every stage runs on the
// thread that reads the scan queue (the reader thread), and the scan thread
// only calls Put (SDKScanQueueC::Put). Order from the bottom: error
// deferral, threshold, line order, photometric, pack, mirror, 8-to-4,
// palette, JPEG.
//
// The stages learn the image from the tag messages that pass through them
// (each keeps its own copies) and are steered by the private tags below,
// which the stage that reads them deletes or passes on.
//
// A stage whose own work fails (an image attribute out of range, memory
// gone) hands up one Error with the code in place of what it was making,
// as the run's last message, and drops what follows from below up to the
// run's end (ScanDone or an Error other than SDK_ERR_SIDE_ENDED), releasing
// the window gate for every window it drops. A failure of the wait below
// (the reader's abort callback, a stop) is thrown on unchanged.
#pragma once

#include <cstdint>
#include <memory>

#include "include/sdk.h"
#include "include/sdkmsg.h"
#include "include/sdkqueue.h"
#include "include/sdktiff.h"

// The kit's private pipeline tags. No driver defines a tag with one of
// these numbers, so those that reach the host change nothing there.
constexpr uint16_t SDK_TAG_FIX_HOLD_WINDOW = 30775;     // error deferral: hold the window's messages (passed on)
constexpr uint16_t SDK_TAG_FIX_8TO4 = 30779;            // 8-to-4: 1 packs 8-bit gray into 4-bit (deleted)
constexpr uint16_t SDK_TAG_FIX_DISCARD_PAGE = 30781;    // error deferral: not 0 drops the page up to NextPage (deleted)
constexpr uint16_t SDK_TAG_FIX_MIRROR = 30783;          // mirror: not 0 mirrors every line (deleted)
constexpr uint16_t SDK_TAG_FIX_OUTPUT_WIDTH = 30784;    // mirror: output pixels per line, 0 as input (deleted)
constexpr uint16_t SDK_TAG_FIX_SIDE_CUT = 30785;        // image stage: a side ended early after data (reaches the host)
constexpr uint16_t SDK_TAG_FIX_JPEG = 30787;            // JPEG: 1 rewrites a JPEG window's markers (passed on)
constexpr uint16_t SDK_TAG_FIX_UNCOMPRESSED = 30788;    // image stage: the host asked for uncompressed data (passed on)
constexpr uint16_t SDK_TAG_FIX_LINE_ALIGNMENT = 41055;  // pack: alignment in bytes of the device's lines (deleted)
constexpr uint16_t SDK_TAG_FIX_PALETTE = 4159;  // palette: 2 or more turns colour into palette indices (deleted)
constexpr uint16_t SDK_TAG_SIDE_END = 1448;     // the end of a side (reaches the host)

// Inline sizes of the data messages the stages make.
constexpr uint32_t SDK_FIX_DATA_SIZE = 65536;
constexpr uint32_t SDK_FIX_PALETTE_DATA_SIZE = 8192;
constexpr uint32_t SDK_FIX_JPEG_DATA_SIZE = 65550;

// ---------------------------------------------------------------------------
// The stages, each deriving from the one below it. What a stage keeps lives
// in its own object (the classes named ...StageC, private to the stage's
// source); SDKFixLevelC puts that object on the level above `Below`.

class SDKDeferErrorStageC;
class SDKLineOrderStageC;
class SDKPhotometricStageC;
class SDKPackStageC;
class SDKMirrorStageC;
class SDK8to4StageC;
class SDKPaletteStageC;
class SDKJPEGStageC;

template <class Below, class Stage>
class SDKFixLevelC : public Below {
 public:
  SDKFixLevelC();
  ~SDKFixLevelC() override;
  // Reader thread: the stage's next message, reshaped from what Below's
  // Get gives, called with the same arguments.
  SDKMsgC* Get(long timeoutMs, SDKAbortProc abort, long unused) override;

 protected:
  // Host thread, between runs: the stage as it was built.
  void ClearStage();

 private:
  std::unique_ptr<Stage> stage_;
};

// Holds a window's start and leading tags back until the window's first
// data, its end or a side that ended early, so that a window failing before
// any data shows the reader only its error; can drop whole pages.
class SDKDeferErrorQueueC : public SDKFixLevelC<SDKScanQueueC, SDKDeferErrorStageC> {};

// Where a threshold stage sits in the chain; it passes every message as it is.
class SDKThresholdQueueC : public SDKDeferErrorQueueC {};

// Puts colour planes that arrive in any order back into line order (planes
// 1, 2, 3 of each line) and keeps the lines of other sides back until a
// window without data of its own, in which they are delivered.
class SDKFixLineOrderQueueC : public SDKFixLevelC<SDKThresholdQueueC, SDKLineOrderStageC> {};

// Turns uncompressed gray that reads 0 as black and colour that reads 0 as
// white around (inverting the bytes in place) and announces the
// photometric interpretation the host receives.
class SDKFixPhotometricQueueC : public SDKFixLevelC<SDKFixLineOrderQueueC, SDKPhotometricStageC> {};

// Interleaves the three planes of uncompressed line-planar colour into
// pixels, or strips the pad bytes from the end of the device's lines.
class SDKFixPackQueueC : public SDKFixLevelC<SDKFixPhotometricQueueC, SDKPackStageC> {};

// Mirrors lines and gives them another width.
class SDKFixMirrorQueueC : public SDKFixLevelC<SDKFixPackQueueC, SDKMirrorStageC> {};

// Packs 8-bit gray into 4-bit gray: the high nibbles of two pixels per
// byte, each line starting a new byte.
class SDKConvert8to4C : public SDKFixLevelC<SDKFixMirrorQueueC, SDK8to4StageC> {};

// Turns colour into palette indices: 8-bit into a 6 x 6 x 6 cube, 1-bit
// into the 8 corners (4-bit indices), 2- and 4-bit through lookup tables.
class SDKFixPaletteQueueC : public SDKFixLevelC<SDKConvert8to4C, SDKPaletteStageC> {};

// The scan queue: the top of the chain. A JPEG window (Compression 6, with
// the rewrite asked for by SDK_TAG_FIX_JPEG) is collected whole; its header
// is then given the window's size and a JFIF APP0 segment with the
// window's resolution, and the window goes on.
class SDKFixJPEGQueueC : public SDKFixLevelC<SDKFixPaletteQueueC, SDKJPEGStageC> {
 public:
  // Host thread, between runs (no writer, no reader): deletes every message
  // the queue and its stages still hold and puts every stage back as it was
  // built, so that nothing of a run that ended early reaches the next one.
  // The window gate is left as it is.
  void ClearRun();
};

// Each level is built once, in its stage's source.
extern template class SDKFixLevelC<SDKScanQueueC, SDKDeferErrorStageC>;
extern template class SDKFixLevelC<SDKThresholdQueueC, SDKLineOrderStageC>;
extern template class SDKFixLevelC<SDKFixLineOrderQueueC, SDKPhotometricStageC>;
extern template class SDKFixLevelC<SDKFixPhotometricQueueC, SDKPackStageC>;
extern template class SDKFixLevelC<SDKFixPackQueueC, SDKMirrorStageC>;
extern template class SDKFixLevelC<SDKFixMirrorQueueC, SDK8to4StageC>;
extern template class SDKFixLevelC<SDKConvert8to4C, SDKPaletteStageC>;
extern template class SDKFixLevelC<SDKFixPaletteQueueC, SDKJPEGStageC>;
