// Network scanner entries: the scanners other computers share, stored by
// connection text and user name in the module's section of the settings
// file, as the network manager's add and remove buttons keep them. Dialog
// or host thread.
#pragma once

#include <cstdint>
#include <string>

class SDKDriverBaseC;

class SDKNetworkScannersC {
 public:
  explicit SDKNetworkScannersC(SDKDriverBaseC& driver) : driver_(driver) {}
  // Stores the scanner the "NetworkAdd" settings name in the first free
  // entry; bit 0 of the flags asks for boxes. 0, or the refusal's code.
  long AddNetworkScanner(uint32_t flags);
  // Empties the entry "NetworkNetworkConfig" selects. Always 0.
  long RemoveNetworkScanner();

 private:
  SDKDriverBaseC& driver_;
};

// Writes entry n's title and user name into the section; 0.
long WriteNetworkEntry(long n, const char* section, const char* title, const char* userName);
// The connection text of a share on a server: "A.B.C.D:port\share" for an
// address (whose port must not be 0), "\\computer\share" for a name, empty
// for an empty server. -1 for a missing text or an address without port.
long FormatNetworkConnection(std::string& out, const char* server, long port, const char* share);
