// The DirectPlay 8 records, message identifiers, flags and codes the layer
// exchanges with its callers (the published values). Records handed to
// callers are in-memory structures: pointers are full 64-bit pointers and
// the size fields hold each structure's own sizeof.
#pragma once

#include <cstdint>

#include "DirectPlayAddress.h"
#include "WinCOM.h"

// Results.
constexpr HRESULT DPNSUCCESS_PENDING = 0x0015800E;
// The failures here carry 0x8015 in the high half, against 0x8877 for the older codes below.
// DPNSUCCESS_PENDING has its top bit clear: it passes a test for success but is not equal to S_OK,
// so the two tests give different answers for it.
constexpr HRESULT DPNERR_ALREADYCONNECTED = static_cast<HRESULT>(0x80158060);
constexpr HRESULT DPNERR_CANNOTCANCEL = static_cast<HRESULT>(0x80158110);
constexpr HRESULT DPNERR_CONNECTIONLOST = static_cast<HRESULT>(0x80158160);
constexpr HRESULT DPNERR_HOSTREJECTEDCONNECTION = static_cast<HRESULT>(0x80158260);
constexpr HRESULT DPNERR_HOSTTERMINATEDSESSION = static_cast<HRESULT>(0x80158270);
constexpr HRESULT DPNERR_INVALIDHANDLE = static_cast<HRESULT>(0x80158360);
constexpr HRESULT DPNERR_INVALIDPLAYER = static_cast<HRESULT>(0x80158420);
constexpr HRESULT DPNERR_NOCONNECTION = static_cast<HRESULT>(0x80158480);
// The DirectPlay 4 codes the DirectPlay 8 objects answer too.
constexpr HRESULT DPERR_CANNOTCREATESERVER = static_cast<HRESULT>(0x88770122);
// Not the same value as DPNERR_CONNECTIONLOST, 0x80158160. Code that looks for a lost connection
// must compare with the one its source returns.
constexpr HRESULT DPERR_CONNECTIONLOST = static_cast<HRESULT>(0x88770168);
constexpr HRESULT DPERR_NONAMESERVERFOUND = static_cast<HRESULT>(0x887700C8);
constexpr HRESULT DPERR_UNAVAILABLE = static_cast<HRESULT>(0x887700FA);

// Message identifiers.
constexpr DWORD DPN_MSGID_CONNECT_COMPLETE = 0xFFFF0005;
// The id tells the handler which record its message pointer holds: DPN_MSGID_CREATE_PLAYER goes
// with DPNMSG_CREATE_PLAYER, and so on by name. The pointer itself is untyped, so a wrong pairing
// compiles without a word.
constexpr DWORD DPN_MSGID_CREATE_PLAYER = 0xFFFF0007;
constexpr DWORD DPN_MSGID_DESTROY_PLAYER = 0xFFFF0009;
constexpr DWORD DPN_MSGID_ENUM_HOSTS_QUERY = 0xFFFF000A;
constexpr DWORD DPN_MSGID_ENUM_HOSTS_RESPONSE = 0xFFFF000B;
constexpr DWORD DPN_MSGID_INDICATE_CONNECT = 0xFFFF000E;
constexpr DWORD DPN_MSGID_RECEIVE = 0xFFFF0011;
constexpr DWORD DPN_MSGID_RETURN_BUFFER = 0xFFFF0013;
constexpr DWORD DPN_MSGID_TERMINATE_SESSION = 0xFFFF0016;
// The layer's own: the join approval, handed to the client's handler
// before its connect-complete message.
constexpr DWORD kMsgIdJoinApproval = 0x12340001;

// Destroy-player reasons.
constexpr DWORD DPNDESTROYPLAYERREASON_NORMAL = 1;
// Reasons are plain numbers in dwReason and not bits: 3 means the session ended, not reasons 1 and
// 2 together. Compare them with ==.
constexpr DWORD DPNDESTROYPLAYERREASON_CONNECTIONLOST = 2;
constexpr DWORD DPNDESTROYPLAYERREASON_SESSIONTERMINATED = 3;
constexpr DWORD DPNDESTROYPLAYERREASON_HOSTDESTROYEDPLAYER = 4;

// Session flags.
constexpr DWORD DPNSESSION_CLIENT_SERVER = 0x1;
// Only the migration bit matches DirectPlay 4's, 0x4 in both. Client-server is 0x1 here and 0x1000
// there, the password bit 0x80 against 0x400, so flags must be translated, not copied, between the
// two.
constexpr DWORD DPNSESSION_MIGRATE_HOST = 0x4;
constexpr DWORD DPNSESSION_REQUIREPASSWORD = 0x80;

// Send flags.
constexpr DWORD DPNSEND_GUARANTEED = 0x8;
constexpr DWORD DPNSEND_NOLOOPBACK = 0x20;
// Normal priority has no bit of its own: it is meant when neither priority flag is set. A
// guaranteed send at high priority is 0x8 | 0x80 = 0x88.
constexpr DWORD DPNSEND_PRIORITY_LOW = 0x40;
constexpr DWORD DPNSEND_PRIORITY_HIGH = 0x80;

// Player information flags.
constexpr DWORD DPNINFO_NAME = 0x1;
// The bits in dwInfoFlags say which fields of DPN_PLAYER_INFO count: 0x1 the name, 0x2 the data
// with its size, 0x3 both.
constexpr DWORD DPNINFO_DATA = 0x2;

using DPNID = int32_t;
using DPNHANDLE = uint32_t;
using PFNDPNMESSAGEHANDLER = HRESULT (*)(void* userContext, DWORD messageId, void* message);

// Takes 96 bytes with 8-byte pointers: each of the two reserved-data sizes is followed by 4 bytes
// of padding. This is the length the server's GetApplicationDesc asks for. Names and data are
// pointers, so copying the record does not copy what they refer to.
struct DPN_APPLICATION_DESC {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidInstance;
  GUID guidApplication;
  DWORD dwMaxPlayers;
  DWORD dwCurrentPlayers;
  WCHAR* pwszSessionName;
  WCHAR* pwszPassword;
  void* pvReservedData;
  DWORD dwReservedDataSize;
  void* pvApplicationReservedData;
  DWORD dwApplicationReservedDataSize;
};

// pvData is raw bytes with its length in dwDataSize, while pwszName has no length field and must
// end with a zero.
struct DPN_PLAYER_INFO {
  DWORD dwSize;
  DWORD dwInfoFlags;
  WCHAR* pwszName;
  void* pvData;
  DWORD dwDataSize;
  DWORD dwPlayerFlags;
};

struct DPN_CONNECTION_INFO {
  DWORD dwSize;
  DWORD dwRoundTripLatencyMS;
  DWORD dwThroughputBPS;
  DWORD dwPeakThroughputBPS;
  DWORD dwBytesSentGuaranteed;
  DWORD dwPacketsSentGuaranteed;
  DWORD dwBytesSentNonGuaranteed;
  DWORD dwPacketsSentNonGuaranteed;
  DWORD dwBytesRetried;
  DWORD dwPacketsRetried;
  DWORD dwBytesDropped;
  DWORD dwPacketsDropped;
  DWORD dwMessagesTransmittedHighPriority;
  DWORD dwMessagesTimedOutHighPriority;
  DWORD dwMessagesTransmittedNormalPriority;
  DWORD dwMessagesTimedOutNormalPriority;
  DWORD dwMessagesTransmittedLowPriority;
  DWORD dwMessagesTimedOutLowPriority;
  DWORD dwBytesReceivedGuaranteed;
  DWORD dwPacketsReceivedGuaranteed;
  DWORD dwBytesReceivedNonGuaranteed;
  DWORD dwPacketsReceivedNonGuaranteed;
  DWORD dwMessagesReceived;
};
// 23 DWORDs of 4 bytes make 92. No pointer means no padding, so the size is the same in 32-bit and
// 64-bit builds.
static_assert(sizeof(DPN_CONNECTION_INFO) == 92);

// The data is a view into the network message named by hBufferHandle, so pReceiveData must not be
// used once that message has been given back.
struct DPNMSG_RECEIVE {
  DWORD dwSize;
  DPNID dpnidSender;
  void* pvPlayerContext;
  uint8_t* pReceiveData;
  DWORD dwReceiveDataSize;
  void* hBufferHandle;  // the network message, given back by ReturnBuffer
};

struct DPNMSG_RETURN_BUFFER {
  DWORD dwSize;
  HRESULT hResultCode;
  void* pvBuffer;
  void* pvUserContext;
};

// The outcome is in hResultCode: the arrival of this message only says that the attempt is over,
// not that it succeeded.
struct DPNMSG_CONNECT_COMPLETE {
  DWORD dwSize;
  DPNHANDLE hAsyncOp;
  void* pvUserContext;
  HRESULT hResultCode;
  void* pvApplicationReplyData;
  DWORD dwApplicationReplyDataSize;
};

struct DPNMSG_CREATE_PLAYER {
  DWORD dwSize;
  DPNID dpnidPlayer;
  void* pvPlayerContext;
};

// Repeats the pvPlayerContext of the player, so the handler can find and free its own record
// without a search by id.
struct DPNMSG_DESTROY_PLAYER {
  DWORD dwSize;
  DPNID dpnidPlayer;
  void* pvPlayerContext;
  DWORD dwReason;
};

struct DPNMSG_TERMINATE_SESSION {
  DWORD dwSize;
  HRESULT hResultCode;
  void* pvTerminateData;
  DWORD dwTerminateDataSize;
};

struct DPNMSG_ENUM_HOSTS_RESPONSE {
  DWORD dwSize;
  IDirectPlay8Address* pAddressSender;
  IDirectPlay8Address* pAddressDevice;
  const DPN_APPLICATION_DESC* pApplicationDescription;
  void* pvResponseData;
  DWORD dwResponseDataSize;
  void* pvUserContext;
  DWORD dwRoundTripLatencyMS;
};

// Works in both directions: the received data is the question, and the handler puts its answer
// into pvResponseData and dwResponseDataSize, within dwMaxResponseDataSize.
struct DPNMSG_ENUM_HOSTS_QUERY {
  DWORD dwSize;
  IDirectPlay8Address* pAddressSender;
  IDirectPlay8Address* pAddressDevice;
  void* pvReceivedData;
  DWORD dwReceivedDataSize;
  DWORD dwMaxResponseDataSize;
  void* pvResponseData;
  DWORD dwResponseDataSize;
  void* pvResponseContext;
};

// The connect data comes in from the joining player; the reply fields and pvPlayerContext are for
// the handler to fill.
struct DPNMSG_INDICATE_CONNECT {
  DWORD dwSize;
  void* pvUserConnectData;
  DWORD dwUserConnectDataSize;
  void* pvReplyData;
  DWORD dwReplyDataSize;
  void* pvReplyContext;
  void* pvPlayerContext;
  IDirectPlay8Address* pAddressPlayer;
  IDirectPlay8Address* pAddressDevice;
};

// One buffer of a send.
namespace Vexilon {
// Refers to the bytes without owning them, so they must stay valid for as long as the send reads
// them. The pointer sits at offset 8, after 4 bytes of padding.
struct _BUFFERDESC {
  DWORD dwBufferSize;
  uint8_t* pBufferData;
};
}  // namespace Vexilon
