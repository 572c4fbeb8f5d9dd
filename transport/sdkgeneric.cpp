// The layouts of the GenericCDB and CommandResult blocks.
#include "transport/sdkgeneric.h"

#include <array>

namespace {

using T = SDKCmdFieldType;

// The enumerators serve as indexes into the description below, so both must keep the same order.
enum GenericField : size_t { kGenericOperationCode };
constexpr std::array<SDKCmdFieldC, 1> kGenericFields{{
    {.type = T::Dword, .size = 4, .name = "OperationCode"},
}};
static_assert(SDKCmdDescriptionIsSound(kGenericFields));

enum ResultField : size_t { kResultResult, kResultReadSize };
// Result takes bytes 0 to 3 and ReadSize bytes 4 to 7, so the block is 8 bytes long.
constexpr std::array<SDKCmdFieldC, 2> kResultFields{{
    {.type = T::Dword, .size = 4, .name = "Result"},
    {.type = T::Dword, .size = 4, .name = "ReadSize"},
}};
// An unsound layout stops the build here instead of giving a block with inert fields at run time.
static_assert(SDKCmdDescriptionIsSound(kResultFields));

}  // namespace

// Both descriptions are sound (checked above), so Init answers 0.
GenericCDB::GenericCDB() : SDKCmdC(kGenericFields) { Init("GenericCDB"); }
uint32_t GenericCDB::GetOperationCode() const { return Get(kGenericOperationCode); }
void GenericCDB::SetOperationCode(uint32_t code) { Set(kGenericOperationCode, code); }

CommandResult::CommandResult() : SDKCmdC(kResultFields) { Init("CommandResult"); }
// The field holds plain 32 bits, so the sign survives the casts both ways: -1 is stored as
// 0xFFFFFFFF and comes back as -1.
int32_t CommandResult::GetResult() const { return static_cast<int32_t>(Get(kResultResult)); }
void CommandResult::SetResult(int32_t result) { Set(kResultResult, static_cast<uint32_t>(result)); }
uint32_t CommandResult::GetReadSize() const { return Get(kResultReadSize); }
void CommandResult::SetReadSize(uint32_t size) { Set(kResultReadSize, size); }
