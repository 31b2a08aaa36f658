// Service discovery on the local network, over UDP broadcasts.
//
// A configuration holds a module type (only the TCP/IP module, 'Inet'), a
// game id, a service name and the service's enumeration data. An
// advertising endpoint opened on it answers every browse query for its game
// id with the name and the data, after calling its callback with
// kNMUpdateResponse so that the data can be rewritten first; one address
// gets at most eight answers a second, so that a query with a forged sender
// cannot aim a stream of answers at someone else. A browser
// (enumeration on a configuration) broadcasts a query on each idle call (at
// most every half second) and reports what answers through its callback:
// services found (add), services whose name or data changed (delete of the
// old, then add of the new), and services that left three queries in a row
// unanswered (delete); ending the enumeration reports a clear.
//
// Queries go to the discovery port (NMSetDiscoveryScope) as broadcasts on
// every IPv4 interface that has a broadcast address, and on the loopback
// network; answers go back to the asking socket only. Nothing runs in the
// background: advertisers answer in ProtocolIdle, browsers read answers in
// ProtocolIdleEnumeration (each call reads everything that waits), and the
// callbacks run inside those calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using OSStatus = int32_t;

using PConfigRef = struct PConfig*;
using PEndpointRef = struct PEndpoint*;

// Four-character codes, first character in the high byte.
constexpr uint32_t NMFourCharCode(const char (&code)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8 | static_cast<uint8_t>(code[3]);
}
inline constexpr uint32_t kIPModuleType = NMFourCharCode("Inet");

// Endpoint callback codes.
enum : int32_t {
  kNMCloseComplete = 8,    // the endpoint is closed (cookie null)
  kNMUpdateResponse = 100, // an answer is about to go out (cookie: NMEnumerationData*)
};

// The enumeration data an answer is about to carry; the callback may rewrite
// the bytes in place (the change stays for later answers).
struct NMEnumerationData {
  uint8_t* bytes;
  size_t size;
};

using PEndpointCallbackProcPtr = void (*)(PEndpointRef endpoint, void* context, int32_t code, OSStatus result,
                                          void* cookie);

enum NMEnumerationCommand : int32_t { kNMEnum_Add = 1, kNMEnum_Delete = 2, kNMEnum_Clear = 3 };

struct NMEnumerationItem {
  uint32_t id = 0;  // the browser's number for this answer
  std::string name;
  uint32_t customEnumDataLen = 0;
  const uint8_t* customEnumData = nullptr;  // valid during the callback only
};

using NMEnumerationCallbackPtr = void (*)(void* context, NMEnumerationCommand command, const NMEnumerationItem* item);

inline constexpr size_t kNMMaxEnumerationData = 4096;
inline constexpr size_t kNMMaxServiceName = 255;
inline constexpr uint16_t kNMDefaultDiscoveryPort = 42117;

// Results (0 is success).
enum : OSStatus {
  kNMParameterErr = -4999,
  kNMOutOfMemoryErr = -4998,
  kNMModuleNotFoundErr = -4997,
  kNMTooMuchDataErr = -4996,
  kNMSocketErr = -4995,  // a socket could not be made or bound
  kNMStateErr = -4994,   // advertising or browsing already on, or not on
};

// Where discovery happens, for every endpoint and browser made afterwards:
// the UDP port of queries, and whether browsers ask only on this machine.
void NMSetDiscoveryScope(uint16_t port, bool loopbackOnly);

// The name is cut to kNMMaxServiceName bytes; the data is copied.
OSStatus ProtocolCreateConfig(uint32_t moduleType, uint32_t gameID, const char* name, const void* enumData,
                              uint32_t enumDataLen, PConfigRef* config);
// Ends a browser still running on the configuration.
OSStatus ProtocolDisposeConfig(PConfigRef config);

OSStatus ProtocolOpenEndpoint(PConfigRef config, PEndpointCallbackProcPtr callback, void* context,
                              PEndpointRef* endpoint);
OSStatus ProtocolStartAdvertising(PEndpointRef endpoint);
// Answers the queries that have arrived.
OSStatus ProtocolIdle(PEndpointRef endpoint);
// Closes and frees the endpoint; its callback gets kNMCloseComplete first.
OSStatus ProtocolCloseEndpoint(PEndpointRef endpoint);

OSStatus ProtocolStartEnumeration(PConfigRef config, NMEnumerationCallbackPtr callback, void* context);
// Reads the answers that have arrived, reports the changes, and asks again.
OSStatus ProtocolIdleEnumeration(PConfigRef config);
// Reports kNMEnum_Clear, then stops.
OSStatus ProtocolEndEnumeration(PConfigRef config);
