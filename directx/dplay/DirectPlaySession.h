// What the DirectPlay 8 client and server share: the watch on the message
// server, the messages both derive from it, and the address components
// they read and write.
#pragma once

#include <functional>
#include <vector>

#include "CFRunLoop.h"
#include "CFUUID.h"
#include "CMessageServer.h"
#include "CString.h"
#include "DirectPlay8.h"
#include "VxnDirectPlayMsgHandler.h"

namespace Vexilon {

// Every application message the layer sends has this id.
inline constexpr MessageID kMsgIdApplicationData = 1001;

// Serves a message server whenever it has something to do (input on its
// sockets, room for output that waits, a deadline of its own), from a
// source on the run loop of the thread that starts the watch, so that an
// idle session sleeps. Each service handles messages for about 3 ms,
// deleting each one unless `handle` answers that the caller's handler kept
// it; what is left is served on the next turn of the loop.
class MessageServerWatch {
 public:
  using Handle = std::function<bool(CNetworkMessage*)>;

  MessageServerWatch(CMessageServer& server, Handle handle) : mServer(server), mHandle(std::move(handle)) {}
  ~MessageServerWatch() { Stop(); }
  MessageServerWatch(const MessageServerWatch&) = delete;
  MessageServerWatch& operator=(const MessageServerWatch&) = delete;

  // Serves the server whenever it has work, until Stop; false when the
  // run loop cannot watch it.
  bool Start();
  void Stop();
  // One service: the messages of about 3 ms.
  void Serve();

 private:
  static void Watch(void* watch, std::vector<pollfd>& fds, CFTimeInterval& lookWithin);
  static void Perform(void* watch);

  CMessageServer& mServer;
  const Handle mHandle;
  CFRunLoopRef mLoop = nullptr;
  CFRunLoopSourceRef mSource = nullptr;
};

// DPN_MSGID_DESTROY_PLAYER for a message server's "player left" message.
void DispatchDestroyPlayer(VxnDirectPlayMsgHandler& handler, DPNID player, DWORD reason);
// The message server's leave reasons (0 to 3) as destroy reasons.
DWORD DestroyReasonOf(uint32_t leftReason);
void DispatchTerminateSession(VxnDirectPlayMsgHandler& handler, HRESULT result);

// UTF-16 text with terminator, owned.
std::vector<WCHAR> WideCopy(const CString& text);
// The "hostname" component as text; its failure as is.
HRESULT ReadHostName(IDirectPlay8Address& address, CString& hostName);
HRESULT ReadPort(IDirectPlay8Address& address, DWORD& port);
// A new address with "hostname" and "port", one reference.
IDirectPlay8Address* MakeHostAddress(const CString& hostName, DWORD port);

// The GUID's 16 bytes as the network service names a service.
CFUUIDBytes ServiceIdOf(const GUID& guid);
// This machine's IPv4 address; loopback when it has no network.
uint32_t LocalAddress();

}  // namespace Vexilon
