// The keys of the capability table that the kit reads, each with the value
// it takes when a model's section lacks it. The device driver's table
// (include/sdkdefv.h gives its format) says what a model can do; the kit
// turns it into the lists and limits from which the settings build their
// choices.
#pragma once

#include <cstdint>

// The model numbers: the first model's section also holds the settings that
// are the same for every model (device time-outs, help).
constexpr long SDK_FIRST_MODEL = 150;

// One key and its default.
struct SDKDefKeyC {
  long key;
  long defaultValue;
};

struct SDKDefTextKeyC {
  long key;
  const char* defaultText;
};

// ---- Image modes, per image kind (0 bitonal, 1 gray, 2 colour: +100 each) ----
constexpr SDKDefKeyC SDK_CAP_BITONAL{1000, 0};          // bitonal output offered
constexpr SDKDefKeyC SDK_CAP_BITONAL_PHOTOMETRIC{1003, 0};
constexpr SDKDefKeyC SDK_CAP_COMPRESSIONS{1004, 1};     // + 100 per kind: compression bits
constexpr SDKDefKeyC SDK_CAP_PREVIEW_RESOLUTION{1007, 0};  // + 100 per kind
constexpr SDKDefKeyC SDK_CAP_PREVIEW_MODE{1008, 0};        // + 100 per kind
constexpr long SDK_CAP_KIND_STEP = 100;
constexpr SDKDefTextKeyC SDK_CAP_DITHER_FIRST{1050, "None"};  // then 1051, ... while not empty
constexpr SDKDefKeyC SDK_CAP_GRAY{1100, 0};
constexpr SDKDefKeyC SDK_CAP_GRAY_PHOTOMETRIC{1103, 1};
constexpr SDKDefKeyC SDK_CAP_GRAY_DEPTHS{1105, 0};      // bit n-1: n bits per sample
constexpr SDKDefKeyC SDK_CAP_COLOUR{1200, 0};
constexpr SDKDefKeyC SDK_CAP_COLOUR_PHOTOMETRIC{1203, 1};
constexpr SDKDefKeyC SDK_CAP_COLOUR_DEPTHS{1205, 0};
constexpr SDKDefKeyC SDK_CAP_PLANAR{1206, 1};           // bits 0-1 chunky, bit 2 planar

// ---- Page sizes and scan area ----
// Texts "name,width,length"; 3000 is the default page, 3001 on the list.
constexpr SDKDefTextKeyC SDK_CAP_DEFAULT_PAGE{3000, "Letter - 8.5 x 11 in,8 1/2 in,11 in"};
constexpr long SDK_CAP_FIRST_PAGE = 3001;
constexpr SDKDefTextKeyC SDK_CAP_MIN_WIDTH{3100, "0"};
constexpr SDKDefKeyC SDK_CAP_MIN_WIDTH_PIXELS{3101, 0};
constexpr SDKDefTextKeyC SDK_CAP_MAX_WIDTH{3102, "0"};
constexpr SDKDefKeyC SDK_CAP_MAX_WIDTH_PIXELS{3103, 0};
constexpr SDKDefTextKeyC SDK_CAP_MIN_LENGTH{3104, "0"};
constexpr SDKDefKeyC SDK_CAP_MIN_LENGTH_PIXELS{3105, 0};
constexpr SDKDefTextKeyC SDK_CAP_MAX_LENGTH{3106, "0"};
constexpr SDKDefKeyC SDK_CAP_MAX_LENGTH_PIXELS{3107, 0};
constexpr SDKDefKeyC SDK_CAP_MAX_IMAGE_WIDTH_PIXELS{3108, 0};
constexpr SDKDefKeyC SDK_CAP_MAX_IMAGE_LENGTH_PIXELS{3109, 0};
constexpr SDKDefKeyC SDK_CAP_POSITION_ALIGN_ACROSS{3200, 1};
constexpr SDKDefKeyC SDK_CAP_SIZE_ALIGN_ACROSS{3201, 1};
constexpr SDKDefKeyC SDK_CAP_POSITION_ALIGN_ALONG{3202, 1};
constexpr SDKDefKeyC SDK_CAP_SIZE_ALIGN_ALONG{3203, 1};
constexpr SDKDefKeyC SDK_CAP_LINE_ALIGNMENT{3300, 1};
constexpr SDKDefKeyC SDK_CAP_FILL_ORDER{3301, 1};

// ---- Brightness and contrast ----
constexpr SDKDefKeyC SDK_CAP_BRIGHTNESS_MAX{4000, 255};
// The three preset levels of the manual brightness.
constexpr SDKDefKeyC SDK_CAP_BRIGHTNESS_PRESET_1{4001, 150};
constexpr SDKDefKeyC SDK_CAP_BRIGHTNESS_PRESET_2{4002, 128};
constexpr SDKDefKeyC SDK_CAP_BRIGHTNESS_PRESET_3{4003, 115};
constexpr SDKDefKeyC SDK_CAP_CONTRAST_MAX{4100, 255};

// ---- Resolution sets: 5000 + 1000 s for set s (X per kind, then Y per kind) ----
constexpr long SDK_CAP_RESOLUTION_FIRST = 5000;
constexpr long SDK_CAP_RESOLUTION_SET_STEP = 1000;
constexpr long SDK_CAP_RESOLUTION_MIN = 1;       // offsets within a set, with their defaults
constexpr long SDK_CAP_RESOLUTION_MIN_DEFAULT = 100;
constexpr long SDK_CAP_RESOLUTION_MAX = 2;
constexpr long SDK_CAP_RESOLUTION_MAX_DEFAULT = 1200;
constexpr long SDK_CAP_RESOLUTION_STEP = 3;
constexpr long SDK_CAP_RESOLUTION_STEP_DEFAULT = 100;
constexpr long SDK_CAP_RESOLUTION_DEFAULT = 4;
constexpr long SDK_CAP_RESOLUTION_DEFAULT_DEFAULT = 200;
constexpr long SDK_CAP_RESOLUTION_LIST = 10;     // the listed values from here on

// ---- Queues and sources ----
constexpr SDKDefKeyC SDK_CAP_MAX_QUEUED_WINDOWS{11000, 5};
constexpr SDKDefKeyC SDK_CAP_MAX_QUEUED_KBYTES{11001, 2048};
constexpr SDKDefKeyC SDK_CAP_SOURCE_FLAGS{11100, 37};
constexpr SDKDefKeyC SDK_CAP_SOURCE_PARAMETER{11101, 500};
constexpr SDKDefKeyC SDK_CAP_ALTERNATE_MIRROR{11105, 0};

// Source flag bits.
constexpr long SDK_SOURCE_FLATBED = 0x1;
constexpr long SDK_SOURCE_FEEDER = 0x4;
constexpr long SDK_SOURCE_BOTH = 0x8;
constexpr long SDK_SOURCE_DUPLEX = 0x80;

// ---- Device opening ----
constexpr SDKDefKeyC SDK_CAP_INQUIRY_LENGTH{12000, 36};
constexpr SDKDefTextKeyC SDK_CAP_INQUIRY_PATTERN{12001, ""};
constexpr SDKDefTextKeyC SDK_CAP_INQUIRY_MASK{12002, ""};
constexpr SDKDefKeyC SDK_CAP_OPEN_TIMEOUT{12003, 1000};    // first model's section
constexpr SDKDefKeyC SDK_CAP_DEVICE_TIMEOUT{12004, 25000};  // first model's section
constexpr SDKDefKeyC SDK_CAP_IP_LIMITED{12050, 1};

// ---- Orientation, filters, image processing, palettes ----
constexpr SDKDefKeyC SDK_CAP_KIT_ORIENTATION{13000, 1};
constexpr SDKDefKeyC SDK_CAP_AREA_FOLLOWS_ORIENTATION{13001, 1};
constexpr SDKDefKeyC SDK_CAP_POSITION_UNMIRRORED{13002, 1};
constexpr SDKDefKeyC SDK_CAP_FILTER_FLAGS{13100, 0};
constexpr SDKDefKeyC SDK_CAP_IP_PARAMETER{13150, 1};
constexpr SDKDefKeyC SDK_CAP_IP_FLAGS{13200, 0};
constexpr SDKDefKeyC SDK_CAP_PALETTE_FLAGS{13300, 0};
constexpr SDKDefKeyC SDK_CAP_GRAY4_FROM_8{13500, 0};

// ---- Help, platen, JPEG ----
constexpr SDKDefKeyC SDK_CAP_HELP_FLAGS{14010, 0};
constexpr SDKDefTextKeyC SDK_CAP_HELP_TEXT{14011, ""};
constexpr SDKDefTextKeyC SDK_CAP_PLATEN_LENGTH{15000, "0"};
constexpr SDKDefKeyC SDK_CAP_JPEG_FIXUP{15001, 0};
