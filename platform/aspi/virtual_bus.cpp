/*
 * Keeps the bus's adapters, targets and Still Image identities in maps behind one mutex and routes
 * each request to the target at its address. The description in the environment is read lazily:
 * work on the maps goes through LoadLocked first, which acts once until Reset. Methods ending in
 * Locked expect lock_ to be held and do not take it. Targets are handed out as shared pointers and
 * run after the lock is released, so a slow device does not hold up the rest of the bus. The free
 * functions at the end forward to the single instance.
 */
#include "aspi/virtual_bus.h"

#include <cstdio>

#include "aspi/bus_setting.h"
#include "aspi/device_target.h"
#include "aspi/socket_target.h"
#include "win32/environment.h"
#include "win32/windows1252.h"

namespace zefwin {
namespace {

constexpr char kSettingName[] = "ZEF_SCSI_BUS";
constexpr size_t kMaxInternalName = 127;

// The bus has fewer than 10000 addresses, so four digits always do.
std::u16string NumberedInternalName(unsigned number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04u", number);
  return u"ZEFSTI\\" + WidenWindows1252(digits);
}

}  // namespace

bool OnBusGrid(ScsiAddress address) {
  return address.adapter < kMaxScsiAdapters && address.target <= scsibus::kMaxTarget &&
         address.lun <= scsibus::kMaxLun;
}

VirtualBus& VirtualBus::Instance() {
  // Never destroyed: threads that are never joined may still send requests
  // while the process exits.
  static VirtualBus& bus = *new VirtualBus;
  return bus;
}

void VirtualBus::ClearLocked() {
  adapters_.clear();
  slots_.clear();
  timeouts_.clear();
}

void VirtualBus::Reset() {
  std::lock_guard guard(lock_);
  ClearLocked();
  loaded_ = false;
}

void VirtualBus::LoadLocked() {
  if (loaded_) return;
  // Set before parsing, so a refused description is reported once and not tried again at every
  // use.
  loaded_ = true;
  std::string description;
  if (EnvironmentValue(kSettingName, description)) ConfigureLocked(description);
}

bool VirtualBus::ConfigureLocked(const std::string& description) {
  // Cleared before parsing, so a refused description leaves an empty bus and not the earlier one.
  ClearLocked();
  std::string error;
  const auto entries = ParseBusSetting(description, error);
  if (!entries) {
    std::fprintf(stderr, "zefwin: %s refused, the SCSI bus is empty: %s\n", kSettingName, error.c_str());
    return false;
  }
  unsigned stillImages = 0;
  for (const BusSettingEntry& entry : *entries) {
    Slot& slot = slots_[entry.address];
    slot.target = std::make_shared<SocketTarget>(entry.socketName);
    if (entry.description) {
      // The counter moves on only for entries with a description: the first two get the numbers
      // 0000 and 0001 even when undescribed entries lie between them.
      slot.identity = StillImageIdentity{NumberedInternalName(stillImages++), WidenWindows1252(*entry.description),
                                         {}, 0};
    }
  }
  return true;
}

bool VirtualBus::Configure(const std::string& description) {
  std::lock_guard guard(lock_);
  loaded_ = true;
  return ConfigureLocked(description);
}

bool VirtualBus::SetAdapter(uint8_t adapter, const ScsiAdapterSetup& setup) {
  if (adapter >= kMaxScsiAdapters) return false;
  std::lock_guard guard(lock_);
  // Loading comes before the change, since a first load afterwards would clear the maps and lose
  // this adapter.
  LoadLocked();
  adapters_[adapter] = setup;
  return true;
}

bool VirtualBus::Attach(ScsiAddress address, std::shared_ptr<BusTarget> target) {
  if (!OnBusGrid(address) || !target) return false;
  std::lock_guard guard(lock_);
  LoadLocked();
  // Only the target is replaced; an identity already set at this address stays.
  slots_[address].target = std::move(target);
  return true;
}

bool VirtualBus::Detach(ScsiAddress address) {
  std::lock_guard guard(lock_);
  LoadLocked();
  return slots_.erase(address) > 0;
}

bool VirtualBus::ShowAsStillImage(ScsiAddress address, StillImageIdentity identity) {
  const size_t length = identity.internalName.size();
  if (length == 0 || length > kMaxInternalName || identity.internalName.find(u'\0') != std::u16string::npos) {
    return false;
  }
  std::lock_guard guard(lock_);
  LoadLocked();
  const auto found = slots_.find(address);
  if (found == slots_.end()) return false;
  // Internal names are unique across the bus. The address itself is left out of the comparison, so
  // its identity can be set again under the same name.
  for (const auto& [other, slot] : slots_) {
    if (other != address && slot.identity && slot.identity->internalName == identity.internalName) return false;
  }
  found->second.identity = std::move(identity);
  return true;
}

uint8_t VirtualBus::AdapterCount() {
  std::lock_guard guard(lock_);
  LoadLocked();
  // The count is the highest adapter number in either map plus one: adapter 0 set up and a target
  // on adapter 3 give 4, gaps included.
  unsigned count = adapters_.empty() ? 0 : adapters_.rbegin()->first + 1u;
  for (const auto& [address, slot] : slots_) count = std::max(count, address.adapter + 1u);
  return static_cast<uint8_t>(count);
}

std::optional<ScsiAdapterSetup> VirtualBus::Adapter(uint8_t adapter) {
  // AdapterCount takes the non-recursive lock_ itself, so it has to run before the guard below; it
  // also does the loading.
  if (adapter >= AdapterCount()) return std::nullopt;
  std::lock_guard guard(lock_);
  const auto found = adapters_.find(adapter);
  // An adapter below the count without a setup of its own, such as one in a gap, gets the default
  // setup.
  return found == adapters_.end() ? ScsiAdapterSetup{} : found->second;
}

std::shared_ptr<BusTarget> VirtualBus::TargetAt(ScsiAddress address) {
  std::lock_guard guard(lock_);
  LoadLocked();
  const auto found = slots_.find(address);
  return found == slots_.end() ? nullptr : found->second.target;
}

BusOutcome VirtualBus::Execute(ScsiAddress address, ScsiRequest request) {
  // This shared pointer keeps the target alive through Run even if another thread detaches it
  // meanwhile.
  const std::shared_ptr<BusTarget> target = TargetAt(address);
  if (!target) return {BusOutcome::Link::kAnswered, {scsibus::BusStatus::kNoDevice, 0, {}, {}}};
  request.target = address.target;
  request.lun = address.lun;
  return target->Run(request);
}

bool VirtualBus::ResetTarget(ScsiAddress address) {
  const std::shared_ptr<BusTarget> target = TargetAt(address);
  if (target) target->Reset();
  return target != nullptr;
}

std::vector<StillImageEntry> VirtualBus::StillImageDevices() {
  std::lock_guard guard(lock_);
  LoadLocked();
  std::vector<StillImageEntry> devices;
  for (const auto& [address, slot] : slots_) {
    if (slot.identity) devices.push_back({address, *slot.identity});
  }
  return devices;
}

void VirtualBus::RecordTimeout(const ScsiTimeoutSetting& setting) {
  std::lock_guard guard(lock_);
  timeouts_.push_back(setting);
}

std::vector<ScsiTimeoutSetting> VirtualBus::Timeouts() {
  std::lock_guard guard(lock_);
  return timeouts_;
}

bool SetScsiBus(const std::string& description) { return VirtualBus::Instance().Configure(description); }

bool SetScsiAdapter(uint8_t adapter, const ScsiAdapterSetup& setup) {
  return VirtualBus::Instance().SetAdapter(adapter, setup);
}

bool AttachScsiDevice(ScsiAddress address, std::shared_ptr<VirtualScsiDevice> device) {
  // Tested here because a DeviceTarget wrapped around a null device is itself non-null and would
  // pass the check in Attach.
  if (!device) return false;
  return VirtualBus::Instance().Attach(address, std::make_shared<DeviceTarget>(std::move(device)));
}

bool AttachScsiSocket(ScsiAddress address, const std::string& socketName) {
  // Only the form of the name is checked. Connections are made on first need, so true does not
  // mean that the socket can be reached.
  if (!ValidSocketName(socketName)) return false;
  return VirtualBus::Instance().Attach(address, std::make_shared<SocketTarget>(socketName));
}

bool DetachScsiDevice(ScsiAddress address) { return VirtualBus::Instance().Detach(address); }

bool ShowAsStillImage(ScsiAddress address, StillImageIdentity identity) {
  return VirtualBus::Instance().ShowAsStillImage(address, std::move(identity));
}

std::vector<ScsiTimeoutSetting> ScsiTimeoutsSet() { return VirtualBus::Instance().Timeouts(); }

}  // namespace zefwin
