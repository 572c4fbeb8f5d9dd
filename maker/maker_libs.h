// The scanner maker's two image libraries, as the driver sees them:
// "Kotrun.dll" prepares a scanned 8-bit gray page, "Kobla.dll" turns it into
// a 1-bit black-and-white page. The driver loads both at run time by full
// path from the maker's folder under the Windows folder and finds the five
// entries by their plain names; this header gives it their names, records,
// result codes and function pointer types. The libraries include it too.
//
// Records are little-endian with the byte layout of the 32-bit build: every
// number is a fixed-width field, and a pixel address is 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the maker's records hold 4-byte addresses (i386 build)");

namespace maker {

// Where the driver finds the libraries: the Windows folder, then this folder.
inline constexpr char kMakerFolder[] = "\\twain_32\\tovkdv\\tv77qm\\";
inline constexpr char kKotrunFile[] = "Kotrun.dll";
inline constexpr char kKoblaFile[] = "Kobla.dll";

// Entry names: the first two in Kotrun, the other three in Kobla.
inline constexpr char kInitDDEBinName[] = "IMGFLT_InitDDEBin";
inline constexpr char kCloseDDEBinName[] = "IMGFLT_CloseDDEBin";
inline constexpr char kDDEBinNewName[] = "DDEBinNew";
inline constexpr char kDDEBinDoName[] = "DDEBinDo";
inline constexpr char kDDEBinDeleteName[] = "DDEBinDelete";

// Both libraries serve resolutions from 1 to this many dots per inch.
inline constexpr uint32_t kMaxResolution = 1200;
// A page plane (bytes per line x length) is refused above this many bytes.
inline constexpr uint32_t kMaxPlaneBytes = 0x7FFFFFFFu;

// ---------------------------------------------------------------- Kotrun

// Kotrun's answers from IMGFLT_InitDDEBin, IMGFLT_CloseDDEBin and the
// processor's Process (which answers only the first four failures).
inline constexpr int32_t kKotrunOk = 0;
inline constexpr int32_t kKotrunNoMemory = 1;
inline constexpr int32_t kKotrunBitCount = 2;       // bits per pixel other than 8
inline constexpr int32_t kKotrunDataLack = 3;       // no width, no length or no pixels
inline constexpr int32_t kKotrunBadParameter = 4;   // a record that does not add up
inline constexpr int32_t kKotrunOverResolution = 5; // above kMaxResolution
inline constexpr int32_t kKotrunInternal = 6;       // a processor Kotrun did not open

// The page Kotrun will filter (28 bytes): input and output geometry, which
// must be the same, and the bits per pixel of both (8).
struct GeometryRecord {
  uint32_t inputWidth;
  uint32_t inputLength;
  uint32_t inputBytesPerLine;   // at least the width
  uint32_t outputWidth;
  uint32_t outputLength;
  uint32_t outputBytesPerLine;
  uint16_t bitsPerPixel;
  uint16_t reserved;
};

// How the page was scanned (24 bytes).
struct ScanRecord {
  uint32_t version;     // 1
  uint32_t resolution;  // horizontal, whole dots per inch
  uint8_t reserved[16];
};

// One page in memory (20 bytes): bytesPerLine x length bytes at pixels.
struct ImageRecord {
  uint8_t* pixels;
  uint32_t width;
  uint32_t length;
  uint32_t bytesPerLine;
  uint16_t bitsPerPixel;
  uint16_t reserved;
};

// A processor opened by IMGFLT_InitDDEBin for one page geometry and closed
// by IMGFLT_CloseDDEBin. Process is the first operation of its table.
//
// Process removes specks: each output pixel is its input pixel clamped to
// the range [darkest, lightest] of its neighbours inside the page (up to 8;
// a 1 x 1 page is copied). A lone dot lighter or darker than everything
// around it takes the nearest neighbouring value; strokes and edges, whose
// pixels always have a like neighbour, pass unchanged. Both records must
// match the geometry the processor was opened with, and the two pages must
// not overlap. Answers kKotrunOk when the output page was written.
class KotrunProcessor {
 public:
  virtual int32_t Process(const ImageRecord* input, const ImageRecord* output) = 0;

 protected:
  ~KotrunProcessor() = default;  // only IMGFLT_CloseDDEBin ends a processor
};

// Opens a processor for the page that geometry and scan describe and stores
// it at *processor (left alone on failure).
using InitDDEBinFn = int32_t (*)(const GeometryRecord* geometry, const ScanRecord* scan,
                                 KotrunProcessor** processor);
// Ends a processor; kKotrunInternal for one that is not open (null, never
// opened, or closed already).
using CloseDDEBinFn = int32_t (*)(KotrunProcessor* processor);

// ----------------------------------------------------------------- Kobla

// Kobla's answers from DDEBinNew, DDEBinDo and DDEBinDelete.
inline constexpr int32_t kKoblaOk = 0;
inline constexpr int32_t kKoblaNoMemory = 0x100;
inline constexpr int32_t kKoblaMemoryUnlock = 0x103;  // never answered by this build
inline constexpr int32_t kKoblaMemoryFree = 0x104;    // never answered by this build
inline constexpr int32_t kKoblaBadParameter = 0x200;
inline constexpr int32_t kKoblaNoContext = 0x300;  // DDEBinDo or DDEBinDelete without DDEBinNew
inline constexpr int32_t kKoblaBusy = 0x301;       // DDEBinNew while a context exists

// The binarisation settings (24 bytes). Kobla keeps the record's address
// from DDEBinNew and reads it again at every DDEBinDo, so the caller may
// fill in the resolution later; the record must live until DDEBinDelete.
// Brightness and contrast of 0 are the automatic setting.
struct ParameterRecord {
  uint32_t version;     // 1
  uint32_t resolution;  // horizontal, whole dots per inch; 1 to kMaxResolution at DDEBinDo
  int32_t brightness;   // -255 to 255: higher makes the page lighter
  int32_t contrast;     // -255 to 255: higher turns fainter strokes black
  uint8_t reserved[8];
};

#pragma pack(push, 1)
// One page's shape inside the image pair record (14 bytes, packed).
struct ImageShape {
  uint32_t width;
  uint32_t length;
  uint32_t bytesPerLine;
  uint16_t bitsPerPixel;
};

// The gray input page (8 bits, bytesPerLine at least the width) and the
// black-and-white output page (1 bit, bytesPerLine at least (width + 7) / 8)
// of one DDEBinDo (28 bytes); both have the same width and length.
struct ImagePairRecord {
  ImageShape input;
  ImageShape output;
};
#pragma pack(pop)

// The adaptive threshold of DDEBinDo, in whole numbers:
//   r = max(1, resolution / 16): the window is (2r + 1) x (2r + 1) pixels
//       around the pixel, cut off at the page's edges (about 1/8 inch);
//   m = the window's pixel sum / its pixel count, rounded down;
//   t = clamp(m - clamp(20 - contrast, 0, 255), 64, 224) - brightness;
//   the pixel is black when its value is below t, white otherwise.
// So a pixel darker than its surroundings by more than the offset turns
// black, anything darker than 64 is black and anything from 224 up is white
// (at brightness 0). Output bits are packed 8 to a byte, the leftmost pixel
// in the most significant bit, 1 = white and 0 = black; each line starts a
// new byte, bits past the width are 0 and bytes past (width + 7) / 8 in a
// line are not written.
inline constexpr int32_t kKoblaWindowDivisor = 16;
inline constexpr int32_t kKoblaBaseOffset = 20;
inline constexpr int32_t kKoblaDarkLimit = 64;
inline constexpr int32_t kKoblaLightLimit = 224;
inline constexpr int32_t kKoblaMaxAdjust = 255;

// Makes the process's one binarisation context; flags must be 0.
using DDEBinNewFn = int32_t (*)(const ParameterRecord* parameters, int32_t flags);
// Binarises input into output as the pair record describes.
using DDEBinDoFn = int32_t (*)(const uint8_t* input, uint8_t* output, const ImagePairRecord* pair);
// Ends the context; kKoblaNoContext when there is none.
using DDEBinDeleteFn = int32_t (*)();

static_assert(sizeof(GeometryRecord) == 28 && offsetof(GeometryRecord, bitsPerPixel) == 24);
static_assert(sizeof(ScanRecord) == 24 && offsetof(ScanRecord, resolution) == 4);
static_assert(sizeof(ImageRecord) == 20 && offsetof(ImageRecord, width) == 4 &&
              offsetof(ImageRecord, bitsPerPixel) == 16);
static_assert(sizeof(ParameterRecord) == 24 && offsetof(ParameterRecord, resolution) == 4 &&
              offsetof(ParameterRecord, brightness) == 8 && offsetof(ParameterRecord, contrast) == 12);
static_assert(sizeof(ImageShape) == 14 && offsetof(ImageShape, bitsPerPixel) == 12);
static_assert(sizeof(ImagePairRecord) == 28 && offsetof(ImagePairRecord, output) == 14);

}  // namespace maker
