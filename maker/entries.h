// The five entries the libraries export, with C linkage under their plain
// names. Only the libraries include this; the driver finds the entries with
// GetProcAddress and calls them through the types of maker_libs.h.
#pragma once

#include <type_traits>

#include "maker_libs.h"

#define MAKER_ENTRY extern "C" __attribute__((visibility("default")))

// Kotrun.dll
MAKER_ENTRY int32_t IMGFLT_InitDDEBin(const maker::GeometryRecord* geometry, const maker::ScanRecord* scan,
                                      maker::KotrunProcessor** processor);
MAKER_ENTRY int32_t IMGFLT_CloseDDEBin(maker::KotrunProcessor* processor);

// Kobla.dll
MAKER_ENTRY int32_t DDEBinNew(const maker::ParameterRecord* parameters, int32_t flags);
MAKER_ENTRY int32_t DDEBinDo(const uint8_t* input, uint8_t* output, const maker::ImagePairRecord* pair);
MAKER_ENTRY int32_t DDEBinDelete();

static_assert(std::is_same_v<decltype(&IMGFLT_InitDDEBin), maker::InitDDEBinFn>);
static_assert(std::is_same_v<decltype(&IMGFLT_CloseDDEBin), maker::CloseDDEBinFn>);
static_assert(std::is_same_v<decltype(&DDEBinNew), maker::DDEBinNewFn>);
static_assert(std::is_same_v<decltype(&DDEBinDo), maker::DDEBinDoFn>);
static_assert(std::is_same_v<decltype(&DDEBinDelete), maker::DDEBinDeleteFn>);
