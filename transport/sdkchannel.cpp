/*
 * Hashes a module's base name into seven letters, with one pass over the whole name for each
 * letter, and keeps this module's own result so that later calls only copy it.
 */
#include "transport/sdkchannel.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "framework/sdkdrvr.h"

namespace {

constexpr size_t kNameLength = 7;
constexpr uint32_t kLetters = 26;
constexpr std::array<uint8_t, kNameLength> kSeed = {0x5A, 0x13, 0x7C, 0x2E, 0x61, 0x39, 0x04};

// Formed once for the process; the flag makes the first forming safe when
// two threads ask at once.
std::once_flag channelNameOnce;
std::string channelName;

}  // namespace

std::string SDKVirtualChannelNameOf(std::string_view moduleBaseName) {
  std::string name(kNameLength, 'A');
  for (size_t p = 0; p < kNameLength; ++p) {
    uint32_t mixed = kSeed[p];
    for (size_t i = 0; i < moduleBaseName.size(); ++i) {
      const uint32_t c = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(moduleBaseName[i])));
      // Wraps modulo 2^32 by unsigned rules. For the name "A" at p = 0: 90 * 31 + (65 ^ 1) * 7 + 0
      // = 3238, and 3238 % 26 = 14 gives 'O'.
      mixed =
          mixed * 31u + (c ^ static_cast<uint32_t>(i + 1)) * static_cast<uint32_t>(p + 7) + static_cast<uint32_t>(i);
    }
    name[p] = static_cast<char>('A' + mixed % kLetters);
  }
  return name;
}

void MakeVirtualChannelName(char *out) {
  if (!out || out[0] != '\0') return;
  // If the forming throws, the flag stays unset and the next call tries again.
  std::call_once(channelNameOnce, [] { channelName = SDKVirtualChannelNameOf(GetModuleBaseName()); });
  std::memcpy(out, channelName.c_str(), channelName.size() + 1);
}
