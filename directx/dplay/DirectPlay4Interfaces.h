// The adaptors of IDirectPlay4 (for the ANSI and wide variants and the
// older DirectPlay interfaces alike) and of IDirectPlayLobby3 over their
// workers; every method the game does not use answers DPERR_UNSUPPORTED
// and writes nothing.
#pragma once

#include <memory>

#include "VxnDirectPlay.h"

namespace Vexilon {

// The settings of DirectPlay 4 sessions (HKEY_CURRENT_USER): the port of
// hosted sessions (DWORD, 2302 when absent) and where sessions are
// advertised and looked for (DWORD port, 42117 when absent; flag: on this
// machine only).
inline constexpr const char* kDirectPlayConfigKey = "Software\\Vexilon\\DirectPlay\\Config";
inline constexpr const char* kConfigSessionPort = "SessionPort";
// Decides whether discovery is changed at all: kConfigDiscoveryLoopbackOnly is read only when this
// value exists. The number is narrowed to 16 bits on its way to the network, so it should stay
// within 65535; 70000 would turn into 4464.
inline constexpr const char* kConfigDiscoveryPort = "DiscoveryPort";
inline constexpr const char* kConfigDiscoveryLoopbackOnly = "DiscoveryLoopbackOnly";

// The lobby turns host names and ports into DirectPlay 4 addresses; it
// keeps no state.
class VxnDirectPlayLobby {
 public:
  // Static like its neighbours, since everything needed comes in as arguments. Takes host text of
  // size bytes, with or without a terminating zero; null data is accepted only with size 0, and
  // then gives an empty address.
  static HRESULT CreateAddress(const void* data, DWORD size, void* address, DWORD* addressSize);
  static HRESULT EnumAddress(LPDPENUMADDRESSCALLBACK callback, const void* address, DWORD size, void* context);
  // Builds host:port from typed parts. Elements with null data, unknown kinds and ports shorter
  // than 2 bytes are passed over without an error, and with no usable part the result is the local
  // address with the session port.
  static HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count, void* address,
                                       DWORD* size);
};

// Turns the wide published interface into the few calls the worker offers. Parameters left unnamed
// are dropped here, so a value passed in them has no effect and gives no error; to honour one, it
// must be named and added to the worker's call as well.
class ImpDirectPlay : public IDirectPlay4 {
 public:
  // Answers the ids of DirectPlay 2, 3 and 4, plain and ANSI, with this same object. Any other id
  // sets *object to null and returns kResultNoInterface.
  HRESULT QueryInterface(const GUID& interfaceId, void** object) override;
  HRESULT AddPlayerToGroup(DPID, DPID) override { return DPERR_UNSUPPORTED; }
  HRESULT Close() override { return mWorker->Close(); }
  HRESULT CreateGroup(DPID*, DPNAME*, void*, DWORD, DWORD) override { return DPERR_UNSUPPORTED; }
  // The player's data, its size and the flags are dropped; only the id, the name and the event
  // reach the worker.
  HRESULT CreatePlayer(DPID* player, DPNAME* name, HANDLE event, void*, DWORD, DWORD) override {
    return mWorker->CreatePlayer(player, name, event);
  }
  HRESULT DeletePlayerFromGroup(DPID, DPID) override { return DPERR_UNSUPPORTED; }
  HRESULT DestroyGroup(DPID) override { return DPERR_UNSUPPORTED; }
  HRESULT DestroyPlayer(DPID player) override { return mWorker->DestroyPlayer(player); }
  HRESULT EnumGroupPlayers(DPID, GUID*, LPDPENUMPLAYERSCALLBACK2, void*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT EnumGroups(GUID*, LPDPENUMPLAYERSCALLBACK2, void*, DWORD) override { return DPERR_UNSUPPORTED; }
  // Ignores the instance, so the enumeration cannot be pointed at a session by its GUID.
  HRESULT EnumPlayers(GUID*, LPDPENUMPLAYERSCALLBACK2 callback, void* context, DWORD) override {
    return mWorker->EnumPlayers(callback, context);
  }
  // The timeout is dropped while the flags go through, so how long a search lasts is not in the
  // caller's hands.
  HRESULT EnumSessions(DPSESSIONDESC2* description, DWORD, LPDPENUMSESSIONSCALLBACK2 callback, void* context,
                       DWORD flags) override {
    return mWorker->EnumSessions(description, callback, context, flags);
  }
  HRESULT GetCaps(void*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT GetGroupData(DPID, void*, DWORD*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT GetGroupName(DPID, void*, DWORD*) override { return DPERR_UNSUPPORTED; }
  HRESULT GetMessageCount(DPID, DWORD*) override { return DPERR_UNSUPPORTED; }
  HRESULT GetPlayerAddress(DPID player, void* address, DWORD* size) override {
    return mWorker->GetPlayerAddress(player, address, size);
  }
  HRESULT GetPlayerCaps(DPID, void*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT GetPlayerData(DPID, void*, DWORD*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT GetPlayerName(DPID, void*, DWORD*) override { return DPERR_UNSUPPORTED; }
  HRESULT GetSessionDesc(void* description, DWORD* size) override { return mWorker->GetSessionDesc(description, size); }
  // Always refuses: a connection is chosen through InitializeConnection, with an address and not a
  // provider GUID.
  HRESULT Initialize(GUID*) override { return DPERR_UNSUPPORTED; }
  HRESULT Open(DPSESSIONDESC2* description, DWORD flags) override { return mWorker->Open(description, flags); }
  // The flags are dropped, so a caller cannot use them to select messages by sender or recipient,
  // or to peek; from and to are passed on as pointers along with the buffer and its size.
  HRESULT Receive(DPID* from, DPID* to, DWORD, void* data, DWORD* size) override {
    return mWorker->Receive(from, to, data, size);
  }
  // Plain Send is refused, so outgoing data has to take SendEx.
  HRESULT Send(DPID, DPID, DWORD, void*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT SetGroupData(DPID, void*, DWORD, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT SetGroupName(DPID, DPNAME*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT SetPlayerData(DPID, void*, DWORD, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT SetPlayerName(DPID, DPNAME*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT SetSessionDesc(DPSESSIONDESC2* description, DWORD) override { return mWorker->SetSessionDesc(description); }
  HRESULT AddGroupToGroup(DPID, DPID) override { return DPERR_UNSUPPORTED; }
  HRESULT CreateGroupInGroup(DPID, DPID*, DPNAME*, void*, DWORD, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT DeleteGroupFromGroup(DPID, DPID) override { return DPERR_UNSUPPORTED; }
  // Goes to a static function, as listing connections needs no worker state; it works the same
  // before and after a session is opened.
  HRESULT EnumConnections(const GUID*, LPDPENUMCONNECTIONSCALLBACK callback, void* context, DWORD) override {
    return VxnDirectPlay::EnumConnections(callback, context);
  }
  HRESULT EnumGroupsInGroup(DPID, GUID*, LPDPENUMPLAYERSCALLBACK2, void*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT GetGroupConnectionSettings(DWORD, DPID, void*, DWORD*) override { return DPERR_UNSUPPORTED; }
  HRESULT InitializeConnection(void* connection, DWORD) override { return mWorker->InitializeConnection(connection); }
  HRESULT SecureOpen(const DPSESSIONDESC2*, DWORD, const void*, const void*) override { return DPERR_UNSUPPORTED; }
  HRESULT SendChatMessage(DPID, DPID, DWORD, void*) override { return DPERR_UNSUPPORTED; }
  HRESULT SetGroupConnectionSettings(DWORD, DPID, void*) override { return DPERR_UNSUPPORTED; }
  HRESULT StartSession(DWORD, DPID) override { return DPERR_UNSUPPORTED; }
  HRESULT GetGroupFlags(DPID, DWORD*) override { return DPERR_UNSUPPORTED; }
  HRESULT GetGroupParent(DPID, DPID*) override { return DPERR_UNSUPPORTED; }
  HRESULT GetPlayerAccount(DPID, DWORD, void*, DWORD*) override { return DPERR_UNSUPPORTED; }
  HRESULT GetPlayerFlags(DPID, DWORD*) override { return DPERR_UNSUPPORTED; }
  HRESULT GetGroupOwner(DPID, DPID*) override { return DPERR_UNSUPPORTED; }
  HRESULT SetGroupOwner(DPID, DPID) override { return DPERR_UNSUPPORTED; }
  // Priority, timeout and context are dropped, and messageId is left unwritten, so a caller must
  // not read it afterwards. That fits CancelMessage and CancelPriority, which refuse every call.
  HRESULT SendEx(DPID from, DPID to, DWORD flags, void* data, DWORD size, DWORD, DWORD, void*, DWORD_PTR*) override {
    return mWorker->SendEx(from, to, flags, data, size);
  }
  // Asks by recipient only: from and the flags are dropped, so the two counts cannot be narrowed
  // to one sender.
  HRESULT GetMessageQueue(DPID, DPID to, DWORD, DWORD* messages, DWORD* bytes) override {
    return mWorker->GetMessageQueue(to, messages, bytes);
  }
  HRESULT CancelMessage(DWORD, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT CancelPriority(DWORD, DWORD, DWORD) override { return DPERR_UNSUPPORTED; }

 private:
  // Made together with the adaptor and not replaced in this class, which is why the methods use it
  // without a null check. It is destroyed with the adaptor, so each DirectPlay object has session
  // state of its own.
  std::unique_ptr<VxnDirectPlay> mWorker = std::make_unique<VxnDirectPlay>();
};

// Has no members: the three supported methods, CreateAddress, EnumAddress and
// CreateCompoundAddress, forward to static functions. For that reason a query can hand out a fresh
// lobby without losing anything.
class ImpDirectPlayLobby : public IDirectPlayLobby3 {
 public:
  // Knows only the two DirectPlayLobby3 ids; any other sets *object to null and returns
  // DPERR_UNSUPPORTED, not the no-interface code that ImpDirectPlay gives.
  HRESULT QueryInterface(const GUID& interfaceId, void** object) override;
  HRESULT Connect(DWORD, IDirectPlay4**, Wyndle::IUnknown*) override { return DPERR_UNSUPPORTED; }
  // The provider and the data type are dropped, so the data is read as host text whatever type the
  // caller names.
  HRESULT CreateAddress(const GUID&, const GUID&, const void* data, DWORD size, void* address,
                        DWORD* addressSize) override {
    return VxnDirectPlayLobby::CreateAddress(data, size, address, addressSize);
  }
  // Calls back exactly once for a non-null callback, without splitting the address into host and
  // port.
  HRESULT EnumAddress(LPDPENUMADDRESSCALLBACK callback, const void* address, DWORD size, void* context) override {
    return VxnDirectPlayLobby::EnumAddress(callback, address, size, context);
  }
  HRESULT EnumAddressTypes(void*, const GUID&, void*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT EnumLocalApplications(void*, void*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT GetConnectionSettings(DWORD, void*, DWORD*) override { return DPERR_UNSUPPORTED; }
  HRESULT ReceiveLobbyMessage(DWORD, DWORD, DWORD*, void*, DWORD*) override { return DPERR_UNSUPPORTED; }
  HRESULT RunApplication(DWORD, DWORD*, void*, HANDLE) override { return DPERR_UNSUPPORTED; }
  HRESULT SendLobbyMessage(DWORD, DWORD, void*, DWORD) override { return DPERR_UNSUPPORTED; }
  HRESULT SetConnectionSettings(DWORD, DWORD, void*) override { return DPERR_UNSUPPORTED; }
  HRESULT SetLobbyMessageEvent(DWORD, DWORD, HANDLE) override { return DPERR_UNSUPPORTED; }
  // The way to give a port separately; CreateAddress takes only text, where the port must already
  // stand after a colon.
  HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count, void* address,
                                DWORD* size) override {
    return VxnDirectPlayLobby::CreateCompoundAddress(elements, count, address, size);
  }
  HRESULT ConnectEx(DWORD, const GUID&, void**, Wyndle::IUnknown*) override { return DPERR_UNSUPPORTED; }
  HRESULT RegisterApplication(DWORD, void*) override { return DPERR_UNSUPPORTED; }
  HRESULT UnregisterApplication(DWORD, const GUID&) override { return DPERR_UNSUPPORTED; }
  HRESULT WaitForConnectionSettings(DWORD) override { return DPERR_UNSUPPORTED; }
};

// The system object's makers.
Wyndle::IUnknown* MakeDirectPlay(const GUID& interfaceId);
// Like its neighbour, takes an interface id that the definition ignores: the id does not change
// which object is made.
Wyndle::IUnknown* MakeDirectPlayLobby(const GUID& interfaceId);

}  // namespace Vexilon
