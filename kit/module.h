// The runtime's image modules: the kit elements ("FROMZEFM", "ZEFMOVRA",
// "ZEFFPACK", "ZEFROT") and callback modules.
//
// A module is reached through its record {entry, 0, context, 0}. The context
// is the module's handle; the entry of a kit element is ElementEntry, that of
// a callback module the caller's own function. Elements speak the host
// messages of the module chain, answered like a module's: 0 or a count, a
// failure as the status (code << 16) | the element's id.
// - ZEF_DRV_SETNEXT: p1 is the record of the next module (or 0 for none),
//   to which the element passes its output as host messages.
// - ZEF_TAG_SET_LONG, ZEF_TAG_SET_RATIONAL (tag in the low 16 bits of p1):
//   the element keeps the value; ZEF_TAG_GET_LONG answers one through p2
//   (-4502 when there is none); ZEF_TAG_SET_ASCII is accepted and kept
//   nowhere, since no text means anything to the elements.
// - The N-messages fill p2 with the element's own record, as a module of
//   the chain does, and go on to the next module; the E-messages go on.
// - ZEF_DRV_FORWARD and ZEF_DRV_DATA (p1 = byte count, p2 = the bytes) carry
//   a window, as between the driver and the next module.
// - 0x7654, the set-up message of the source, is answered 0.
// - Everything else goes on to the next module, whose answer is answered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "attribute_set.h"
#include "handle_table.h"
#include "lk1.h"

namespace lk {

// The most bytes an element sends in one ZEF_DRV_DATA of its own.
constexpr long kDataPiece = 8192;

class Module {
 public:
  virtual ~Module() = default;

  const LkModuleRecord& Record() const { return own_; }
  void SetRecord(const LkModuleRecord& own) { own_ = own; }
  // Connects the module to an image or a pipe (70); -4501 where the module
  // takes no target.
  virtual long Connect(void* target);
  // A host message through the module's entry, on the caller's thread.
  long Receive(long code, long p1, void* p2);
  // The id that the module's failures carry; 0 for none.
  virtual uint16_t Id() const { return 0; }
  virtual bool IsCallback() const { return false; }

 protected:
  // Keeps the value of a tag it is sent (a rational packed); the base
  // keeps nothing.
  virtual void Keep(uint16_t /*tag*/, int32_t /*value*/) {}
  // The value it answers for a tag; the base has none.
  virtual std::optional<int32_t> Kept(uint16_t /*tag*/) { return std::nullopt; }
  virtual long OnNewLevel(long code, long p1, void* p2);
  virtual long OnEndLevel(long code, long p1, void* p2) { return SendNext(code, p1, p2); }
  virtual long OnForward(long code, long p1, void* p2) { return SendNext(code, p1, p2); }
  virtual long OnData(long code, long p1, void* p2) { return SendNext(code, p1, p2); }

  // Sends a host message to the next module; 0 when there is none.
  long SendNext(long code, long p1, void* p2);
  // Sends the attributes that describe a window's data to the next module,
  // as the driver does: longs as ZEF_TAG_SET_LONG, the resolutions as
  // ZEF_TAG_SET_RATIONAL; answers the first negative answer, else 0.
  long SendAttributes(const AttributeSet& attributes);
  // Sends bytes to the next module as ZEF_DRV_DATA of at most kDataPiece
  // bytes each; answers the first negative answer, else 0.
  long SendData(const uint8_t* bytes, size_t count);

 private:
  long GetLong(uint16_t tag, long* value);

  LkModuleRecord own_{};
  LkModuleRecord next_{};
};

HandleTable<Module>& Modules();
// The module a record names; null for none.
std::shared_ptr<Module> FindModule(const LkModuleRecord* record);
// Enters a new module under a new handle and fills record with its record;
// entry null makes it a kit element reached through ElementEntry.
void EnterModule(std::shared_ptr<Module> module, LkEntryFunc entry, LkModuleRecord* record);
// The entry of every kit element; runs on the caller's thread.
long ElementEntry(void* context, long code, long p1, void* p2);

}  // namespace lk
