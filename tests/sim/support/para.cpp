/*
 * Builds a parameter block as a run of tagged fields in a fixed order, mixing text with binary
 * tables. Optional fields that are unset are left out entirely.
 */
#include "support/para.h"

#include <cstdio>

namespace simtest {

std::array<uint8_t, 256> IdentityTable() {
  std::array<uint8_t, 256> table;
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  return table;
}

krvsim::Bytes BuildPara(const ParaFields& s) {
  char value[40];
  std::string text = s.source + s.options + "#COL" + s.colour;
  if (s.raw) {
    text += "#FMTRAW ";
  } else {
    std::snprintf(value, sizeof value, "#FMTJPG #JPGd%03u", s.quality);
    text += value;
  }
  if (s.threshold) {
    std::snprintf(value, sizeof value, "#THRd%03u", *s.threshold);
    text += value;
  }
  if (s.ug18) text += "#GMMUG18";
  krvsim::Bytes block(text.begin(), text.end());
  for (const auto& [channel, table] : s.gamma) {
    // The length is in hex: h100 announces the 256 table bytes that follow.
    krvsim::Append(block, "#GMT" + channel + "h100");
    block.insert(block.end(), table.begin(), table.end());
  }
  if (s.matrix) {
    krvsim::Append(block, "#CMXUM08h009");
    block.insert(block.end(), {0x20, 0, 0, 0, 0x20, 0, 0, 0, 0x20});
  }
  // With page 2 and 100 dpi this takes 36 characters and a terminator, close to the 40 bytes of
  // value.
  std::snprintf(value, sizeof value, "#PAGd%03u#RSMi%07u#RSSi%07u#ACQ", s.page, s.dpi, s.dpi);
  krvsim::Append(block, value);
  std::snprintf(value, sizeof value, "i%07ui%07ui%07ui%07u", s.x, s.y, s.width, s.length);
  krvsim::Append(block, value);
  return block;
}

}  // namespace simtest
