// A conversation from its handshake to its close. Runs on the
// conversation's own thread.
#include "netsrv/servingsession.h"

#include <exception>
#include <new>
#include <optional>

#include "host/modulehost.h"
#include "host/tagnames.h"
#include "include/sdk.h"
#include "include/sdksocket.h"
#include "netsrv/sharedscanner.h"

namespace zefnetsr {

namespace {

// The driver's answer to the server's stop request: serving ends at the
// client's next request. Runs on the conversation's thread, inside serving.
long WINAPI YieldUnlessStopping(long stopping) {
  return reinterpret_cast<const std::atomic<bool>*>(stopping)->load() ? SDK_ERR_CANCELLED : 0;
}

void Answer(CSDKSocketBase& endpoint, long code) {
  CSocketPacketResponse response(static_cast<int32_t>(code));
  endpoint.SendTyped(&response, SocketPacketType::Reply, SDK_PACKET_PLAIN);
}

uint16_t Tag(const char* name) {
  // Every name here is one the interface numbers.
  return zefhost::TagNumber(name).value_or(0);
}

long SetLong(zefhost::ModuleHost& host, const char* name, long value) {
  return host.Send(ZEF_TAG_SET_LONG, Tag(name), reinterpret_cast<void*>(value));
}

// Hands the instance the connection and what it serves; the first status
// that is not 0.
long HandOver(zefhost::ModuleHost& host, SOCKET connection, const SharedScanner& scanner,
              const std::atomic<bool>& stopping) {
  const long statuses[] = {
      SetLong(host, "NetworkSocketHandle", static_cast<long>(connection)),
      host.Send(ZEF_TAG_SET_ASCII, Tag("NetworkConnectionInfo"), const_cast<char*>(scanner.connection.c_str())),
      SetLong(host, "NetworkSocketTimeout", scanner.timeoutSeconds),
      SetLong(host, "NetworkYieldProc", reinterpret_cast<long>(&YieldUnlessStopping)),
      SetLong(host, "NetworkYieldProcParam", reinterpret_cast<long>(&stopping)),
  };
  for (const long status : statuses) {
    if (status != 0) return status;
  }
  return 0;
}

// Drops the connection from the open ones before whoever holds it closes it.
struct DropOnExit {
  OpenConnections& connections;
  SOCKET connection;
  ~DropOnExit() { connections.Drop(connection); }
};

// Forgets the endpoint's connection, which another owner closes.
struct ForgetOnExit {
  CSDKWindowsSocket& endpoint;
  ~ForgetOnExit() { endpoint.SetHandle(INVALID_SOCKET); }
};

}  // namespace

int32_t RefusalCode(long status) {
  const uint32_t word = static_cast<uint32_t>(status);
  const uint32_t high = word >> 16;
  const uint32_t code = high != 0 && high != 0xFFFF ? high : word & 0xFFFF;
  return status == 0 ? 0 : static_cast<int32_t>(code | 0xFFFF0000u);
}

std::string ServingSession::ModulePath(const std::string& driver) const {
  return moduleFolder_ + "/" + driver + ".ZFN";
}

long ServingSession::Run() {
  // Destroyed in reverse: the connection leaves the open ones, the instance
  // closes (and with it the connection it adopted), then the endpoint
  // closes the connection when it still holds it.
  CSDKWindowsSocket endpoint;
  endpoint.SetHandle(connection_);
  std::optional<zefhost::ModuleHost> host;
  const DropOnExit drop{connections_, connection_};
  connections_.Add(connection_);
  try {
    endpoint.ServerHandshake();
    CSocketPacketConnection request;
    endpoint.ReceiveTyped(request);
    const std::optional<SharedScanner> scanner = FindSharedScanner(request.GetShareName());
    if (!scanner) {
      Answer(endpoint, kNoSuchShare);
      return kNoSuchShare;
    }
    try {
      host.emplace(ModulePath(scanner->driver));
    } catch (const zefhost::HostError&) {
      Answer(endpoint, kNoDriverModule);
      return kNoDriverModule;
    }
    const long opened = host->Open();
    long status = opened != 0 ? opened : HandOver(*host, connection_, *scanner, stopping_);
    if (status == 0) {
      status = host->Send(ZEF_DRV_NETWORK_OPEN);
      {
        // The instance has adopted the connection and closes it: the
        // endpoint only answers through it.
        const ForgetOnExit forget{endpoint};
        Answer(endpoint, RefusalCode(status));
      }
      if (status == 0) status = host->Send(ZEF_DRV_NETWORK_RESPOND);
    } else {
      Answer(endpoint, RefusalCode(status));
    }
    return RefusalCode(status);
  } catch (const SDKErrorC& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    return SDK_ERR_OUT_OF_MEMORY;
  } catch (const std::exception&) {
    return SDK_ERR_OUT_OF_ORDER;
  }
}

}  // namespace zefnetsr
