/*
 * Answers questions about interfaces, host names and reachability with the kit's socket helpers
 * and getaddrinfo. The reachability check first resolves the name through OTInetStringToAddress,
 * so a name that cannot be resolved fails there.
 */
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

#include "InternetServices.h"
#include "interfaces.h"
#include "net_socket.h"

OSStatus OTInetGetInterfaceInfo(InetInterfaceInfo& info, int32_t index) {
  if (index < -1) return kOTParameterErr;
  int32_t position = index == -1 ? 0 : index;
  for (const nethost::InterfaceAddress& address : nethost::ListInterfaces()) {
    if (address.loopback) continue;
    // Only non-loopback addresses count. With loopback, A and B listed, index 1 passes A as
    // position drops to 0, then returns B; -1 means the first, as 0 does.
    if (position-- == 0) {
      info.address = address.ip;
      info.broadcast = address.broadcast;
      return 0;
    }
  }
  return kOTNotFoundErr;
}

OSStatus OTInetStringToAddress(const char* name, uint32_t& address) {
  if (name == nullptr || *name == '\0') return kOTParameterErr;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  // The cast of ai_addr below relies on the results being IPv4 only.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &results) != 0 || results == nullptr) return kOTBadNameErr;
  address = nethost::AddressIp(*reinterpret_cast<const sockaddr_in*>(results->ai_addr));
  freeaddrinfo(results);
  return 0;
}

bool SCNetworkCheckReachabilityByName(const char* name, uint32_t* flags) {
  if (flags == nullptr) return false;
  *flags = 0;
  uint32_t address = 0;
  if (OTInetStringToAddress(name, address) != 0) return false;
  // Connecting a datagram socket sends nothing; it succeeds when the
  // machine has a route to the address.
  nethost::UniqueFd probe = nethost::BindUdp(INADDR_ANY, 0, false, false);
  if (!probe.Valid()) return false;
  // A resolved name without a route still returns true, with flags left at 0.
  if (nethost::ConnectUdp(probe.Get(), address, 80)) *flags = kSCNetworkFlagsReachable;
  return true;
}
