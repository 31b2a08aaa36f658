/*
 * Connects a message server to the run loop and converts between the layer's data and DirectPlay's
 * messages and addresses. The run loop calls Watch to learn what to wait for and Perform when
 * there is work; Perform runs Serve, which passes messages to the owner's handler. The other
 * functions build the messages for departed players and ended sessions, and read or write the host
 * name and port of an address.
 */
#include "DirectPlaySession.h"

#include <array>

#include "CFRunLoopDescriptorSource.h"
#include "CInternetUtilities.h"
#include "CarbonEvents.h"
#include "DirectPlayIdentifiers.h"

namespace Vexilon {

bool MessageServerWatch::Start() {
  // A source means the watch is running, so a second Start adds nothing.
  if (mSource != nullptr) return true;
  const CFRunLoopDescriptorSourceContext context{this, &Watch, &Perform};
  mSource = CFRunLoopDescriptorSourceCreate(context);
  if (mSource == nullptr) return false;
  // The loop is kept so that Stop removes the source from this same loop, whichever thread calls
  // it.
  mLoop = CFRetain(CFRunLoopGetCurrent());
  CFRunLoopAddSource(mLoop, mSource);
  return true;
}

void MessageServerWatch::Stop() {
  // Makes Stop harmless when repeated, which matters because the destructor calls it too.
  if (mSource == nullptr) return;
  CFRunLoopRemoveSource(mLoop, mSource);
  CFRelease(mSource);
  CFRelease(mLoop);
  mSource = nullptr;
  mLoop = nullptr;
}

void MessageServerWatch::Serve() {
  const EventTime deadline = GetCurrentEventTime() + 0.003;
  while (CNetworkMessage* message = mServer.GetNextMessage()) {
    if (!mHandle(message)) delete message;
    // Tested after a message is handled, so a slow handler still gets one message through in each
    // service.
    if (GetCurrentEventTime() > deadline) break;
  }
}

void MessageServerWatch::Watch(void* watch, std::vector<pollfd>& fds, CFTimeInterval& lookWithin) {
  static_cast<MessageServerWatch*>(watch)->mServer.AppendWaitSet(fds, lookWithin);
}

void MessageServerWatch::Perform(void* watch) { static_cast<MessageServerWatch*>(watch)->Serve(); }

DWORD DestroyReasonOf(uint32_t leftReason) {
  static constexpr std::array<DWORD, 4> kReasons{
      DPNDESTROYPLAYERREASON_NORMAL, DPNDESTROYPLAYERREASON_CONNECTIONLOST,
      DPNDESTROYPLAYERREASON_SESSIONTERMINATED, DPNDESTROYPLAYERREASON_HOSTDESTROYEDPLAYER};
  // A reason of 1 becomes DPNDESTROYPLAYERREASON_CONNECTIONLOST; 4 and above are outside the table
  // and give 0.
  return leftReason < kReasons.size() ? kReasons[leftReason] : 0;
}

void DispatchDestroyPlayer(VxnDirectPlayMsgHandler& handler, DPNID player, DWORD reason) {
  // The message lives on this stack frame, so a handler must not keep its address after it
  // returns.
  DPNMSG_DESTROY_PLAYER message{sizeof(DPNMSG_DESTROY_PLAYER), player, nullptr, reason};
  handler.DispatchMsg(DPN_MSGID_DESTROY_PLAYER, &message, false);
}

void DispatchTerminateSession(VxnDirectPlayMsgHandler& handler, HRESULT result) {
  DPNMSG_TERMINATE_SESSION message{sizeof(DPNMSG_TERMINATE_SESSION), result, nullptr, 0};
  handler.DispatchMsg(DPN_MSGID_TERMINATE_SESSION, &message, false);
}

std::vector<WCHAR> WideCopy(const CString& text) {
  const WCHAR* units = text.GetWide();
  std::vector<WCHAR> copy(units, units + text.GetLength());
  copy.push_back(0);
  return copy;
}

HRESULT ReadHostName(IDirectPlay8Address& address, CString& hostName) {
  std::array<WCHAR, 255> units{};
  // Offers 508 of the 510 bytes, so the last unit stays zero and the text is terminated even if
  // the stored component is not.
  DWORD size = sizeof units - sizeof(WCHAR), type = 0;
  const HRESULT result = address.GetComponentByName(DPNA_KEY_HOSTNAME, units.data(), &size, &type);
  if (result != S_OK) return result;
  hostName = CString(units.data());
  return S_OK;
}

HRESULT ReadPort(IDirectPlay8Address& address, DWORD& port) {
  DWORD size = sizeof port, type = 0;
  return address.GetComponentByName(DPNA_KEY_PORT, &port, &size, &type);
}

IDirectPlay8Address* MakeHostAddress(const CString& hostName, DWORD port) {
  auto* address = static_cast<IDirectPlay8Address*>(MakeDirectPlay8Address(IID_IDirectPlay8Address));
  address->AddRef();
  const std::vector<WCHAR> host = WideCopy(hostName);
  // Sizes are in bytes and include the terminator: a host name of 3 units is stored as 8 bytes.
  address->AddComponent(DPNA_KEY_HOSTNAME, host.data(), static_cast<DWORD>(host.size() * sizeof(WCHAR)),
                        DPNA_DATATYPE_STRING);
  address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
  return address;
}

CFUUIDBytes ServiceIdOf(const GUID& guid) {
  const auto d1 = guid.Data1;
  // Shifts put the high byte first on any machine: a Data1 of 0x12345678 gives 12 34 56 78. Data4
  // is already a byte array and keeps its order.
  return {static_cast<uint8_t>(d1 >> 24), static_cast<uint8_t>(d1 >> 16), static_cast<uint8_t>(d1 >> 8),
          static_cast<uint8_t>(d1), static_cast<uint8_t>(guid.Data2 >> 8), static_cast<uint8_t>(guid.Data2),
          static_cast<uint8_t>(guid.Data3 >> 8), static_cast<uint8_t>(guid.Data3), guid.Data4[0], guid.Data4[1],
          guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]};
}

uint32_t LocalAddress() {
  const auto address = static_cast<uint32_t>(CInternetUtilities::GetIPAddress(-1));
  return address != 0 ? address : 0x7F000001;
}

}  // namespace Vexilon
