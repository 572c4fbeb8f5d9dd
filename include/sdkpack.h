// The resumable bit-field repacker: copies the samples of one line from an
// input layout into an output layout (start bit and gap between samples on
// each side), and can stop whenever the input runs out and go on where it
// stopped once more input is given. The pack stage uses it to interleave the
// three planes of a colour line.
//
// The output is built by OR, so an output line must start zeroed; only the
// byte path (8-bit samples into every third byte) stores. Nothing is read
// past the input given or written past the output line's length.
#pragma once

#include <cstdint>

class SDKPackC {
 public:
  // What Run answers.
  static constexpr long kLineDone = 0;
  static constexpr long kNeedInput = 1;

  // The longest line either side may have.
  static constexpr uint32_t kMaxLineBytes = 1u << 24;

  // Forgets a line in progress and the input; the line lengths stay.
  void Reset();
  // Samples per line (at least 1) and bits per sample (1 to 24); lines are
  // raised to a multiple of their side's alignment (0: none). Clears both
  // line lengths. -4501 for values out of range.
  void Setup(uint32_t samples, uint32_t bits, uint32_t inputAlignment, uint32_t outputAlignment);
  void SetInput(const uint8_t* bytes, uint32_t count);
  void SetOutput(uint8_t* line);
  // A side's first layout also fixes its line length; -4501 when that
  // length passes kMaxLineBytes.
  void SetInputLayout(uint32_t startBit, uint32_t gapBits);
  void SetOutputLayout(uint32_t startBit, uint32_t gapBits);

  uint32_t GetInputLineBytes() const { return inLineBytes_; }
  uint32_t GetOutputLineBytes() const { return outLineBytes_; }

  // Works on the current line: kLineDone when it is complete (the next call
  // starts a new line), kNeedInput when the input given is used up.
  long Run();

 private:
  enum State : uint8_t {
    kLineStart = 0,
    kSamples = 1,  // the general path, one sample at a time
    kSkipPad = 2,  // the input line's bytes after its last sample
    kBytes = 24,   // the byte path
  };

  uint32_t LineBytes(uint32_t startBit, uint32_t gapBits, uint32_t alignment) const;
  bool IsBytePath() const { return bits_ == 8 && outGap_ == 16 && inGap_ == 0; }
  void BeginLine();
  bool CopyBytes();
  bool PackSamples();
  void EmitOutputBytes();
  bool SkipPad();

  State state_ = kLineStart;
  uint32_t masks_[32] = {};
  uint32_t samples_ = 0;
  uint32_t bits_ = 0;
  uint32_t samplesLeft_ = 0;
  uint32_t inStart_ = 0;
  uint32_t inGap_ = 0;
  uint32_t outStart_ = 0;
  uint32_t outGap_ = 0;
  uint32_t inAlignment_ = 0;
  uint32_t inLineBytes_ = 0;
  uint32_t inLeft_ = 0;
  const uint8_t* in_ = nullptr;
  uint32_t inAvail_ = 0;
  uint32_t inAcc_ = 0;
  uint32_t readPos_ = 32;  // bits from the accumulator's top to the next sample; 32: empty
  uint32_t outAlignment_ = 0;
  uint32_t outLineBytes_ = 0;
  uint32_t outLeft_ = 0;
  uint8_t* outLine_ = nullptr;
  uint8_t* write_ = nullptr;
  uint32_t outAcc_ = 0;
  uint32_t outPos_ = 0;  // bits from the accumulator's top to the next sample's place
};
