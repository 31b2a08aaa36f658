// The message-port calls.
#include <cerrno>

#include "local_message_port.h"
#include "remote_message_port.h"

using cfhost::LocalMessagePort;
using cfhost::RemoteMessagePort;

namespace {

// IsLocal stands in for a runtime type check, so the cast happens only on a matching object. A
// null port or one of the other kind becomes null, which the callers turn into an error result.
LocalMessagePort* AsLocal(CFMessagePortRef port) {
  return port != nullptr && port->IsLocal() ? static_cast<LocalMessagePort*>(port) : nullptr;
}

RemoteMessagePort* AsRemote(CFMessagePortRef port) {
  return port != nullptr && !port->IsLocal() ? static_cast<RemoteMessagePort*>(port) : nullptr;
}

}  // namespace

CFMessagePortRef CFMessagePortCreateLocal(std::string_view name, CFMessagePortCallBack callout,
                                          const CFMessagePortContext* context) {
  if (callout == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  // The reference passes to the caller, who gives it up with CFRelease. A missing context only
  // means that the callback gets a null info.
  return LocalMessagePort::Create(name, callout, context != nullptr ? context->info : nullptr).Leak();
}

CFMessagePortRef CFMessagePortCreateRemote(std::string_view name) { return RemoteMessagePort::Connect(name).Leak(); }

int32_t CFMessagePortSendRequest(CFMessagePortRef remote, int32_t msgid, const void* data, size_t length,
                                 CFTimeInterval sendTimeout, CFTimeInterval /*rcvTimeout*/, const char* replyMode) {
  RemoteMessagePort* port = AsRemote(remote);
  if (port == nullptr) return kCFMessagePortIsInvalid;
  // Sends are one-way, so a request that wants a reply fails before anything goes out, and the
  // receive timeout has no use.
  if (replyMode != nullptr) return kCFMessagePortTransportError;
  return port->Send(msgid, data, length, cfhost::DurationFromSeconds(sendTimeout));
}

CFRunLoopSourceRef CFMessagePortCreateRunLoopSource(CFMessagePortRef local) {
  LocalMessagePort* port = AsLocal(local);
  return port != nullptr ? port->CreateSource().Leak() : nullptr;
}

void CFMessagePortInvalidate(CFMessagePortRef port) {
  if (port != nullptr) port->Invalidate();
}

bool CFMessagePortIsValid(CFMessagePortRef port) { return port != nullptr && port->IsValid(); }

// Other holders may still use the port after this, whereas CFMessagePortInvalidate ends it for all
// of them.
void CFRelease(CFMessagePortRef port) {
  if (port != nullptr) port->Release();
}
