/*
 * Lists the machine's IPv4 addresses by walking what getifaddrs returns and converting each to
 * host order. A failed call gives an empty list, the same as having no interface.
 */
#include "interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace nethost {
namespace {

uint32_t IpOf(const sockaddr* address) {
  return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

}  // namespace

std::vector<InterfaceAddress> ListInterfaces() {
  std::vector<InterfaceAddress> interfaces;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return interfaces;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // ifa_addr can be null, so it is tested before its family; the AF_INET test is what makes the
    // cast in IpOf valid.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0) {
      continue;
    }
    InterfaceAddress address;
    address.name = entry->ifa_name;
    address.ip = IpOf(entry->ifa_addr);
    address.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    if ((entry->ifa_flags & IFF_BROADCAST) != 0 && entry->ifa_broadaddr != nullptr) {
      address.broadcast = IpOf(entry->ifa_broadaddr);
    }
    interfaces.push_back(address);
  }
  freeifaddrs(list);
  return interfaces;
}

}  // namespace nethost
