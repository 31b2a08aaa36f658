// Kind 0 of the multiplayer transport: a thin client of DirectPlay 4 and
// its lobby. It reports the service providers, builds the connection for
// the chosen kind, enumerates, creates or joins the program's sessions,
// creates the local player, sends guaranteed messages, and runs one
// receive thread that turns what the session delivers into MPG_HDR blocks
// for the owner window. It also names DirectPlay's result codes.
#pragma once

#include <cstdint>

#include "DirectPlay4.h"
#include "WinTypes.h"

// Result codes the back end and the transport return besides those of the
// emulation's header.
constexpr HRESULT DPERR_GENERIC = static_cast<HRESULT>(0x80000008);
constexpr HRESULT DPERR_OUTOFMEMORY = static_cast<HRESULT>(0x80000002);
constexpr HRESULT DPERR_INVALIDOBJECT = static_cast<HRESULT>(0x88770082);
constexpr HRESULT DPERR_BUSY = static_cast<HRESULT>(0x8877010E);
constexpr HRESULT DPERR_SENDTOOBIG = static_cast<HRESULT>(0x887700E6);
constexpr HRESULT DPERR_NOTLOBBIED = static_cast<HRESULT>(0x8877042E);

// Connection kinds.
enum : uint32_t { kConnectIpx = 1, kConnectTcpIp = 2, kConnectModem = 3, kConnectLobby = 5 };

struct DPLAY_CONTEXT {
  IDirectPlay4* player;
  HANDLE receiveEvent;
  HANDLE quitEvent;
  HANDLE thread;
  DWORD threadId;
  DPID localPlayer;
  uint32_t host;
  HWND owner;
  UINT ownerMessage;
  GUID application;
  void* connection;  // the DirectPlay address of the connection, kept across calls
  DWORD connectionSize;
  uint32_t connectionKind;
};

DPLAY_CONTEXT* dplayInit(HWND owner, UINT message, const GUID* application);
HRESULT dplayConnect(DPLAY_CONTEXT* context, HWND owner, UINT message, uint32_t connectionKind, BOOL noEnumeration,
                     const char* address, const char* modemName, const char* phoneNumber);
HRESULT dplayLogin(DPLAY_CONTEXT* context, HWND owner, UINT message, const char* playerName, const GUID* session,
                   BOOL create, const char* sessionName, const char* password, uint32_t maxPlayers);
HRESULT dplaySend(DPLAY_CONTEXT* context, DPID receiver, const void* data, DWORD size);
// The bytes of guaranteed messages that wait to leave for the receiver
// (0 = every player: the largest backlog); 0 when nothing is known.
DWORD dplayGetSendBacklog(DPLAY_CONTEXT* context, DPID receiver);
HRESULT dplayDisconnect(DPLAY_CONTEXT* context);
HRESULT dplayEnumAddresses(DPLAY_CONTEXT* context, HWND owner, UINT message, uint32_t connectionKind);
HRESULT dplayGetLobbyLoginName(char* buffer);
// The code's published name ("0x%08X" for others) into the buffer when the
// text with its NUL fits; returns the code.
HRESULT dplayGetErrorString(HRESULT code, char* buffer, DWORD size);
HRESULT dplayReleaseData(void* block);
