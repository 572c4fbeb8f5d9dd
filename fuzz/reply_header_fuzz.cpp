// Arbitrary bytes as a scanner reply: the reply header's length field, its
// token text and the checks of its reply word and status tokens, and the
// list sections that capability replies are read with.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/krv400.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// A raised code must be one of the table's.
void RequireTableCode(long code) {
  for (const DeviceStatusToken& entry : DeviceStatusTokenTable)
    if (entry.code == code) return;
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  try {
    const long length = ReplyDataLength(reply);
    Require(length >= 0 && length <= KRV_REPLY_DATA_MAX);
  } catch (const SDKErrorC& error) {
    Require(error.code == SDK_ERR_OUT_OF_ORDER);
  }
  const std::string_view tokens = ReplyTokenText(reply);
  Require(tokens.size() <= reply.size());
  Require(tokens.find('\0') == std::string_view::npos);
  Require(tokens.empty() || tokens.data() == reply.data() + KRV_REPLY_TOKENS_OFFSET);
  try {
    KRV400DriverC::CheckReplyCode(reply);
  } catch (const SDKErrorC& error) {
    RequireTableCode(error.code);
  }
  try {
    KRV400DriverC::CheckStatusTokens(tokens);
  } catch (const SDKErrorC& error) {
    RequireTableCode(error.code);
  }
  // A section taken from the reply itself: whatever follows its first '#'.
  const size_t hash = reply.find('#');
  if (hash != std::string_view::npos) {
    const std::string_view section = reply.substr(hash, 8);
    Require(KRV400DriverC::ReplySectionContains(reply, section, section.substr(0, 1)));
  }
  return 0;
}
