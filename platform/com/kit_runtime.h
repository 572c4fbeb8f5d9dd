// The kit runtime (LK1.dll) as the component reaches it: in the process
// that made the component's objects, found by its name among the loaded
// libraries. The component cannot work without it.
#pragma once

#include <optional>

namespace zefwin {

// The kit operations the component uses, with the kit's own signatures.
struct KitRuntime {
  struct Record {
    long (*entry)(void* context, long code, long p1, void* p2);
    long word1;
    void* context;
    long word2;
  };
  long (*createImage)(void** image);
  void (*releaseImage)(void* image);
  void (*setImageAttribute)(void* image, long tag, long value);
  long (*getImageAttribute)(void* image, long tag, long* value);
  void (*appendImageData)(void* image, const void* bytes, long count);
  void (*finishImage)(void* image);
  long (*openModule)(void* entry, const char* name, Record* record, long flag);
  long (*closeModule)(Record* record);
  long (*connectModule)(Record* record, long zero, void* target);
  long (*openReader)(Record* record, void** reader);
  long (*read)(void* reader, void* buffer, long size, long mode);
  long (*closeReader)(void* reader);
};

// The loaded kit runtime's operations; none while LK1.dll is not loaded.
std::optional<KitRuntime> FindKitRuntime();

}  // namespace zefwin
