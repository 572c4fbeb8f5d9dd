// The blocks in which a Still Image or shared scanner's reads and writes
// travel: a GenericCDB request, answered by a CommandResult block.
#pragma once

#include <cstdint>

#include "include/sdkcmd.h"

// GenericCDB operation codes.
constexpr uint32_t SDK_GENERIC_REPORT_RESULT = 0;  // answer the last result in a CommandResult
constexpr uint32_t SDK_GENERIC_READ = 1;
constexpr uint32_t SDK_GENERIC_WRITE = 2;

class GenericCDB : public SDKCmdC {
 public:
  GenericCDB();
  uint32_t GetOperationCode() const;
  void SetOperationCode(uint32_t code);
};

class CommandResult : public SDKCmdC {
 public:
  CommandResult();
  // 0, or the negative error code of the last operation.
  int32_t GetResult() const;
  void SetResult(int32_t result);
  // Bytes the last read delivered.
  uint32_t GetReadSize() const;
  void SetReadSize(uint32_t size);
};
