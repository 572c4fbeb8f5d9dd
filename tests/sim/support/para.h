// Parameter blocks as the driver builds them, for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/bytes.h"

namespace simtest {

struct ParaFields {
  std::string source = "#ADFDPLX";
  std::string options;  // "DFL1", "CRP ", "SKEW" in that order, as the block carries them
  std::string colour = "M001";
  bool raw = true;
  uint32_t quality = 80;
  std::optional<uint32_t> threshold = 128;
  bool ug18 = false;
  std::vector<std::pair<std::string, std::array<uint8_t, 256>>> gamma;
  bool matrix = false;
  uint32_t page = 2;
  uint32_t dpi = 100;
  uint32_t x = 0, y = 0, width = 850, length = 1100;
};

krvsim::Bytes BuildPara(const ParaFields& fields);

std::array<uint8_t, 256> IdentityTable();

}  // namespace simtest
