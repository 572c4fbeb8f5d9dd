// The resumable bit-field repacker.
#include "include/sdkpack.h"

#include <algorithm>
#include <cstring>

#include "include/sdk.h"

namespace {

constexpr uint32_t kMaxBits = 24;  // a sample and the bits before it fit the 32-bit accumulators
constexpr uint32_t kBytePathStride = 3;

}  // namespace

void SDKPackC::Reset() {
  state_ = kLineStart;
  in_ = nullptr;
  inAvail_ = 0;
  inLineBytes_ = 0;
}

void SDKPackC::Setup(uint32_t samples, uint32_t bits, uint32_t inputAlignment, uint32_t outputAlignment) {
  if (samples == 0 || bits == 0 || bits > kMaxBits) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  samples_ = samples;
  bits_ = bits;
  inAlignment_ = inputAlignment;
  outAlignment_ = outputAlignment;
  inLineBytes_ = 0;
  outLineBytes_ = 0;
  // Mask i: `bits` one-bits starting i bits below the accumulator's top.
  for (uint32_t i = 0; i < 32; ++i) masks_[i] = (0xFFFFFFFFu << ((32u - bits - i) & 31u)) & (0xFFFFFFFFu >> i);
}

void SDKPackC::SetInput(const uint8_t* bytes, uint32_t count) {
  in_ = bytes;
  inAvail_ = bytes ? count : 0;
}

void SDKPackC::SetOutput(uint8_t* line) { outLine_ = line; }

uint32_t SDKPackC::LineBytes(uint32_t startBit, uint32_t gapBits, uint32_t alignment) const {
  const uint64_t bits = (uint64_t{bits_} + gapBits) * samples_ - gapBits + startBit;
  uint64_t bytes = (bits + 7) / 8;
  if (alignment != 0) bytes = (bytes + alignment - 1) / alignment * alignment;
  if (bytes > kMaxLineBytes) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return static_cast<uint32_t>(bytes);
}

void SDKPackC::SetInputLayout(uint32_t startBit, uint32_t gapBits) {
  if (inLineBytes_ == 0) inLineBytes_ = LineBytes(startBit, gapBits, inAlignment_);
  inStart_ = startBit;
  inGap_ = gapBits;
}

void SDKPackC::SetOutputLayout(uint32_t startBit, uint32_t gapBits) {
  if (outLineBytes_ == 0) outLineBytes_ = LineBytes(startBit, gapBits, outAlignment_);
  outStart_ = startBit;
  outGap_ = gapBits;
}

long SDKPackC::Run() {
  if (state_ == kLineStart) {
    BeginLine();
    state_ = IsBytePath() ? kBytes : kSamples;
  }
  if (state_ == kBytes) {
    if (!CopyBytes()) return kNeedInput;
    state_ = kSkipPad;
  } else if (state_ == kSamples) {
    if (!PackSamples()) return kNeedInput;
    state_ = kSkipPad;
  }
  if (!SkipPad()) return kNeedInput;
  state_ = kLineStart;
  return kLineDone;
}

void SDKPackC::BeginLine() {
  inLeft_ = inLineBytes_;
  samplesLeft_ = samples_;
  readPos_ = 32 + inStart_;
  outAcc_ = 0;
  outLeft_ = outLineBytes_;
  outPos_ = outStart_;
  write_ = outLine_;
  if (IsBytePath()) {
    const uint32_t skip = std::min(outStart_ / 8, outLeft_);
    write_ += skip;
    outLeft_ -= skip;
  }
}

// The byte path: one input byte into every third output byte, which it
// stores; the rest of the output line is stored as 0.
bool SDKPackC::CopyBytes() {
  while (samplesLeft_ > 0) {
    if (inLeft_ == 0) {  // a line shorter than its samples: they are 0
      samplesLeft_ = 0;
      break;
    }
    if (inAvail_ == 0) return false;
    const uint32_t n = std::min({samplesLeft_, inAvail_, inLeft_});
    for (uint32_t i = 0; i < n; ++i) {
      if (outLeft_ == 0) break;
      *write_ = in_[i];
      const uint32_t step = std::min(kBytePathStride, outLeft_);
      write_ += step;
      outLeft_ -= step;
    }
    in_ += n;
    inAvail_ -= n;
    inLeft_ -= n;
    samplesLeft_ -= n;
  }
  if (outLeft_ > 0) std::memset(write_, 0, outLeft_);
  write_ += outLeft_;
  outLeft_ = 0;
  return true;
}

// The output accumulator's whole bytes before the next sample's place go
// out; the line's end stops them.
void SDKPackC::EmitOutputBytes() {
  while (outPos_ > 7 && outLeft_ > 0) {
    *write_++ |= static_cast<uint8_t>(outAcc_ >> 24);
    --outLeft_;
    outPos_ -= 8;
    outAcc_ <<= 8;
  }
}

bool SDKPackC::PackSamples() {
  while (samplesLeft_ > 0) {
    while (readPos_ > 7) {
      if (inLeft_ == 0) {  // past the input line's bytes the samples are 0
        inAcc_ <<= 8;
      } else {
        if (inAvail_ == 0) return false;
        inAcc_ = (inAcc_ << 8) | *in_++;
        --inAvail_;
        --inLeft_;
      }
      readPos_ -= 8;
    }
    EmitOutputBytes();
    if (outPos_ <= 7) {  // else the line is full: the sample has no place
      const uint32_t sample = inAcc_ & masks_[readPos_];
      outAcc_ |= outPos_ <= readPos_ ? sample << (readPos_ - outPos_) : sample >> (outPos_ - readPos_);
    }
    readPos_ += inGap_ + bits_;
    outPos_ += bits_ + outGap_;
    --samplesLeft_;
  }
  EmitOutputBytes();
  while (outAcc_ != 0 && outLeft_ > 0) {
    *write_++ |= static_cast<uint8_t>(outAcc_ >> 24);
    --outLeft_;
    outAcc_ <<= 8;
  }
  return true;
}

bool SDKPackC::SkipPad() {
  while (inLeft_ > 0) {
    if (inAvail_ == 0) return false;
    const uint32_t n = std::min(inAvail_, inLeft_);
    in_ += n;
    inAvail_ -= n;
    inLeft_ -= n;
  }
  return true;
}
