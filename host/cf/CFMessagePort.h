// Message ports between processes of one user, over Unix-domain
// SOCK_SEQPACKET sockets.
//
// A local port named N listens at <port dir>/N and passes every message it
// receives to its callback on the thread of the run loop its source was
// added to. A remote port is a connection to a live local port; it sends
// one-way messages. One message is one packet: the message id as 32 bits
// little-endian, then the data bytes.
//
// <port dir> is $XDG_RUNTIME_DIR/msgports when that variable is set (and not
// empty), else /tmp/msgports-<uid>. A local port creates it with mode 0700;
// no port is made or opened in a port dir that is not a directory of the
// user's own, closed to group and others.
//
// Port names must be non-empty, must not be "." or "..", must not contain
// "/" or NUL, and must leave the socket path within the 107 bytes a socket
// address holds.
//
// A remote port may be used from any thread; CFRelease of the last
// reference invalidates a port. Null arguments are ignored (or give
// kCFMessagePortIsInvalid).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CFRunLoop.h"

using CFMessagePortRef = struct CFMessagePort*;

// Results of CFMessagePortSendRequest.
enum : int32_t {
  kCFMessagePortSuccess = 0,
  kCFMessagePortSendTimeout = -1,        // the receiver took nothing within the send time-out
  kCFMessagePortReceiveTimeout = -2,     // (replies are not offered; never returned)
  kCFMessagePortIsInvalid = -3,          // the port was invalid, local, or null
  kCFMessagePortTransportError = -4,     // the message could not be sent (too big, bad arguments, socket error)
  kCFMessagePortBecameInvalidError = -5  // the receiving port went away; the port is now invalid
};

// Called once for each message, with the message id and its data (`data`
// may be null when `length` is 0). The data is valid during the call only.
using CFMessagePortCallBack = void (*)(CFMessagePortRef local, int32_t msgid, const uint8_t* data, size_t length,
                                       void* info);
struct CFMessagePortContext {
  void* info;  // passed to the callback
};

// Creates the local port `name`. A socket file of that name that answers no
// connection (left by a process that ended) is replaced. Null on failure,
// with errno telling why: EINVAL (bad name, null callout), ENAMETOOLONG,
// EADDRINUSE (a live port has the name, or a file that is not a socket is in
// the way), EPERM or ENOTDIR (unsafe port dir), or the failing system call's.
// `context` may be null (info null).
CFMessagePortRef CFMessagePortCreateLocal(std::string_view name, CFMessagePortCallBack callout,
                                          const CFMessagePortContext* context);

// Connects to the live local port `name`. Null, with errno set, when there is
// none or the name or the port dir is refused.
CFMessagePortRef CFMessagePortCreateRemote(std::string_view name);

// Sends one message through a remote port, waiting at most `sendTimeout`
// seconds for the receiver to take it; never raises SIGPIPE. Only one-way
// messages are offered: `replyMode` must be null (a request for a reply
// gives kCFMessagePortTransportError, nothing sent) and `rcvTimeout` is not
// used. Returns kCFMessagePortSuccess or one of the negative results above.
int32_t CFMessagePortSendRequest(CFMessagePortRef remote, int32_t msgid, const void* data, size_t length,
                                 CFTimeInterval sendTimeout, CFTimeInterval rcvTimeout, const char* replyMode);

// A run-loop source that services a local port (its listening socket and
// the connections it accepts). Null for a remote or invalid port.
CFRunLoopSourceRef CFMessagePortCreateRunLoopSource(CFMessagePortRef local);

// Invalidates a port: a local port stops listening, removes its socket file
// and closes its connections (senders then fail); its source leaves every
// run loop. A remote port closes its connection. Callable from any thread.
void CFMessagePortInvalidate(CFMessagePortRef port);
// A remote port also turns invalid here once its local port has gone.
bool CFMessagePortIsValid(CFMessagePortRef port);

void CFRelease(CFMessagePortRef port);
