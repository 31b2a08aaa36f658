// Internet services of the host: the machine's IPv4 interface addresses,
// name resolution, and whether a host can be reached.
#pragma once

#include <cstdint>

using OSStatus = int32_t;

enum : OSStatus {
  kOTNotFoundErr = -3201,   // no such interface
  kOTBadNameErr = -3151,    // the name could not be resolved
  kOTParameterErr = -3150,
};

struct InetInterfaceInfo {
  uint32_t address = 0;  // host order, high byte first when written as text
  uint32_t broadcast = 0;
};

// The IPv4 address of an interface that is up and is not a loopback
// interface, by index in the system's order; index -1 (the default
// interface) is the first of them.
OSStatus OTInetGetInterfaceInfo(InetInterfaceInfo& info, int32_t index);

// Resolves a host name or dotted text to its first IPv4 address.
OSStatus OTInetStringToAddress(const char* name, uint32_t& address);

enum : uint32_t {
  kSCNetworkFlagsReachable = 1u << 1,
  kSCNetworkFlagsConnectionRequired = 1u << 2,
};

// Whether the named host can be reached: true when the answer could be told,
// with the flags saying it (reachable: the name resolves to an IPv4 address
// and the machine has a route to it); false, flags 0, when it could not.
// Offered by the system framework "SystemConfiguration.framework", where
// callers look it up by name.
bool SCNetworkCheckReachabilityByName(const char* name, uint32_t* flags);
using SCNetworkCheckReachabilityByNameProcPtr = bool (*)(const char* name, uint32_t* flags);
