// The machine's IPv4 interfaces, from getifaddrs(3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nethost {

struct InterfaceAddress {
  std::string name;
  uint32_t ip = 0;         // host order
  uint32_t broadcast = 0;  // 0 when the interface has none
  bool loopback = false;
};

// Every IPv4 address of an interface that is up, in the system's order.
std::vector<InterfaceAddress> ListInterfaces();

}  // namespace nethost
