// DirectPlay 4 and its lobby as the game speaks them: result codes, flags,
// the identifiers of the service provider and address parts, the records
// handed to callers (in-memory, 64-bit layout: each size field holds the
// structure's own sizeof), the callbacks, and the two interfaces in the
// published method order after IUnknown's.
#pragma once

#include <cstdint>

#include "DirectPlayIdentifiers.h"
#include "DirectXResults.h"
#include "WinTypes.h"

using DPID = DWORD;

// Shares its value with the common not-implemented result, so a caller that tests either name gets
// the same answer. A new result here must not reuse it, or callers could no longer tell an unused
// method from a failed one.
constexpr HRESULT DPERR_UNSUPPORTED = Vexilon::kResultNotImplemented;
constexpr HRESULT DPERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057);
// The codes from here to DPERR_TIMEOUT share the high half 0x8877 and differ in the low half,
// which is a plain number in hex: 0x1E is 30, 0xBE is 190. Their top bit is set, so as signed
// HRESULTs they are negative and count as failures.
constexpr HRESULT DPERR_BUFFERTOOSMALL = static_cast<HRESULT>(0x8877001E);
constexpr HRESULT DPERR_CANTCREATEPLAYER = static_cast<HRESULT>(0x8877003C);
constexpr HRESULT DPERR_CANTCREATESESSION = static_cast<HRESULT>(0x88770046);
constexpr HRESULT DPERR_INVALIDPLAYER = static_cast<HRESULT>(0x88770096);
// An empty queue is reported through a failure code, so a loop that drains messages has to take
// this value as its normal end and not as a broken session.
constexpr HRESULT DPERR_NOMESSAGES = static_cast<HRESULT>(0x887700BE);
constexpr HRESULT DPERR_TIMEOUT = static_cast<HRESULT>(0x887700F0);

constexpr DPID DPID_SERVERPLAYER = 1;
// Flag values mean something only beside the parameter they belong to: DPSEND_GUARANTEED and
// DPENUMSESSIONS_AVAILABLE are both 0x1, one for sends and one for EnumSessions. With
// DPOPEN_CREATE, Open hosts a new session instead of joining one.
constexpr DWORD DPOPEN_CREATE = 0x2;
constexpr DWORD DPSEND_GUARANTEED = 0x1;
constexpr DWORD DPENUMSESSIONS_AVAILABLE = 0x1;
constexpr DWORD DPENUMSESSIONS_PASSWORDREQUIRED = 0x40;
// Session bits go into dwFlags of DPSESSIONDESC2 and combine by or: client-server with a password
// is 0x1000 | 0x400 = 0x1400. The enumeration flags have a password bit of their own, 0x40, which
// must not be mixed with these.
constexpr DWORD DPSESSION_MIGRATEHOST = 0x4;
constexpr DWORD DPSESSION_PASSWORDREQUIRED = 0x400;
constexpr DWORD DPSESSION_CLIENTSERVER = 0x1000;
constexpr DWORD DPPLAYERTYPE_PLAYER = 1;
constexpr DWORD DPPLAYER_LOCAL = 0x100;

// System messages are told apart by their first DWORD. Read dwType before casting to a record: 0x5
// goes with DPMSG_DESTROYPLAYERORGROUP, 0x31 with DPMSG_SESSIONLOST.
constexpr DWORD DPSYS_DESTROYPLAYERORGROUP = 0x5;
constexpr DWORD DPSYS_SESSIONLOST = 0x31;

// Serves both as input, when a session is opened or looked for, and as the record an enumeration
// callback is shown. The name and password are pointers, so a plain copy of the structure shares
// the texts with its source and does not keep them alive.
struct DPSESSIONDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidInstance;
  GUID guidApplication;
  DWORD dwMaxPlayers;
  DWORD dwCurrentPlayers;
  char* lpszSessionNameA;
  char* lpszPasswordA;
  DWORD dwReserved1;
  DWORD dwReserved2;
  // The four user values belong to the application; DirectPlay carries them with the session and
  // gives them no meaning.
  DWORD dwUser1;
  DWORD dwUser2;
  DWORD dwUser3;
  DWORD dwUser4;
};
// 8 bytes of size and flags, 32 for two GUIDs, 8 of player counts, 16 for two pointers and 24 for
// six DWORDs make 88, with no padding. With 4-byte pointers the sum would be 80, so such a build
// stops here instead of misreading records.
static_assert(sizeof(DPSESSIONDESC2) == 88);

struct DPNAME {
  DWORD dwSize;
  DWORD dwFlags;
  char* lpszShortNameA;
  char* lpszLongNameA;
};
static_assert(sizeof(DPNAME) == 24);

// dwPlayerType decides whether dpId names a player, as DPPLAYERTYPE_PLAYER, or a group, so check
// it before looking the id up.
struct DPMSG_DESTROYPLAYERORGROUP {
  DWORD dwType;
  DWORD dwPlayerType;
  DPID dpId;
  void* lpLocalData;
  DWORD dwLocalDataSize;
  void* lpRemoteData;
  DWORD dwRemoteDataSize;
  DPNAME dpnName;
  DPID dpIdParent;
  DWORD dwFlags;
};
// Three gaps of 4 bytes, after dpId, dwLocalDataSize and dwRemoteDataSize, bring what follows to
// 8-byte bounds. That puts lpLocalData at 16, lpRemoteData at 32, dpnName at 48 and dpIdParent at
// 72, for 80 in all.
static_assert(sizeof(DPMSG_DESTROYPLAYERORGROUP) == 80);

// Nothing follows the type, so a reader must not look beyond these 4 bytes.
struct DPMSG_SESSIONLOST {
  DWORD dwType;
};
static_assert(sizeof(DPMSG_SESSIONLOST) == 4);

// One typed part of an address: guidDataType says how the dwDataSize bytes at lpData are to be
// read, as host text for DPAID_INet or as a 16-bit number for DPAID_INetPort.
struct DPCOMPOUNDADDRESSELEMENT {
  GUID guidDataType;
  DWORD dwDataSize;
  void* lpData;
};
static_assert(sizeof(DPCOMPOUNDADDRESSELEMENT) == 32);

using LPDPENUMSESSIONSCALLBACK2 = BOOL (*)(const DPSESSIONDESC2* session, DWORD* timeout, DWORD flags,
                                           void* context);
using LPDPENUMPLAYERSCALLBACK2 = BOOL (*)(DPID player, DWORD playerType, const DPNAME* name, DWORD flags,
                                          void* context);
using LPDPENUMCONNECTIONSCALLBACK = BOOL (*)(const GUID* provider, void* connection, DWORD size, const DPNAME* name,
                                             DWORD flags, void* context);
using LPDPENUMADDRESSCALLBACK = BOOL (*)(const GUID& dataType, DWORD size, const void* data, void* context);

// Callers reach these methods by their position in the virtual table, so the order is part of the
// contract: inserting, removing or swapping a declaration makes existing callers land in the wrong
// method. Even methods that are not supported must keep their place.
class IDirectPlay4 : public Wyndle::IUnknown {
 public:
  virtual HRESULT AddPlayerToGroup(DPID group, DPID player) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT CreateGroup(DPID* group, DPNAME* name, void* data, DWORD size, DWORD flags) = 0;
  virtual HRESULT CreatePlayer(DPID* player, DPNAME* name, HANDLE event, void* data, DWORD size, DWORD flags) = 0;
  virtual HRESULT DeletePlayerFromGroup(DPID group, DPID player) = 0;
  virtual HRESULT DestroyGroup(DPID group) = 0;
  virtual HRESULT DestroyPlayer(DPID player) = 0;
  virtual HRESULT EnumGroupPlayers(DPID group, GUID* instance, LPDPENUMPLAYERSCALLBACK2 callback, void* context,
                                   DWORD flags) = 0;
  virtual HRESULT EnumGroups(GUID* instance, LPDPENUMPLAYERSCALLBACK2 callback, void* context, DWORD flags) = 0;
  virtual HRESULT EnumPlayers(GUID* instance, LPDPENUMPLAYERSCALLBACK2 callback, void* context, DWORD flags) = 0;
  virtual HRESULT EnumSessions(DPSESSIONDESC2* description, DWORD timeout, LPDPENUMSESSIONSCALLBACK2 callback,
                               void* context, DWORD flags) = 0;
  virtual HRESULT GetCaps(void* caps, DWORD flags) = 0;
  virtual HRESULT GetGroupData(DPID group, void* data, DWORD* size, DWORD flags) = 0;
  virtual HRESULT GetGroupName(DPID group, void* name, DWORD* size) = 0;
  virtual HRESULT GetMessageCount(DPID player, DWORD* count) = 0;
  virtual HRESULT GetPlayerAddress(DPID player, void* address, DWORD* size) = 0;
  virtual HRESULT GetPlayerCaps(DPID player, void* caps, DWORD flags) = 0;
  virtual HRESULT GetPlayerData(DPID player, void* data, DWORD* size, DWORD flags) = 0;
  virtual HRESULT GetPlayerName(DPID player, void* name, DWORD* size) = 0;
  // size goes in as the room at description and comes back as the length needed, which is why it
  // is a pointer here and a plain value in the calls that take data.
  virtual HRESULT GetSessionDesc(void* description, DWORD* size) = 0;
  virtual HRESULT Initialize(GUID* provider) = 0;
  virtual HRESULT Open(DPSESSIONDESC2* description, DWORD flags) = 0;
  virtual HRESULT Receive(DPID* from, DPID* to, DWORD flags, void* data, DWORD* size) = 0;
  virtual HRESULT Send(DPID from, DPID to, DWORD flags, void* data, DWORD size) = 0;
  virtual HRESULT SetGroupData(DPID group, void* data, DWORD size, DWORD flags) = 0;
  virtual HRESULT SetGroupName(DPID group, DPNAME* name, DWORD flags) = 0;
  virtual HRESULT SetPlayerData(DPID player, void* data, DWORD size, DWORD flags) = 0;
  virtual HRESULT SetPlayerName(DPID player, DPNAME* name, DWORD flags) = 0;
  virtual HRESULT SetSessionDesc(DPSESSIONDESC2* description, DWORD flags) = 0;
  // The methods from here to GetPlayerFlags are what IDirectPlay3 adds to IDirectPlay2. Because
  // the older methods come first, one table can serve callers of either interface.
  virtual HRESULT AddGroupToGroup(DPID parent, DPID group) = 0;
  virtual HRESULT CreateGroupInGroup(DPID parent, DPID* group, DPNAME* name, void* data, DWORD size,
                                     DWORD flags) = 0;
  virtual HRESULT DeleteGroupFromGroup(DPID parent, DPID group) = 0;
  virtual HRESULT EnumConnections(const GUID* application, LPDPENUMCONNECTIONSCALLBACK callback, void* context,
                                  DWORD flags) = 0;
  virtual HRESULT EnumGroupsInGroup(DPID group, GUID* instance, LPDPENUMPLAYERSCALLBACK2 callback, void* context,
                                    DWORD flags) = 0;
  virtual HRESULT GetGroupConnectionSettings(DWORD flags, DPID group, void* data, DWORD* size) = 0;
  virtual HRESULT InitializeConnection(void* connection, DWORD flags) = 0;
  virtual HRESULT SecureOpen(const DPSESSIONDESC2* description, DWORD flags, const void* security,
                             const void* credentials) = 0;
  virtual HRESULT SendChatMessage(DPID from, DPID to, DWORD flags, void* message) = 0;
  virtual HRESULT SetGroupConnectionSettings(DWORD flags, DPID group, void* connection) = 0;
  virtual HRESULT StartSession(DWORD flags, DPID group) = 0;
  virtual HRESULT GetGroupFlags(DPID group, DWORD* flags) = 0;
  virtual HRESULT GetGroupParent(DPID group, DPID* parent) = 0;
  virtual HRESULT GetPlayerAccount(DPID player, DWORD flags, void* data, DWORD* size) = 0;
  virtual HRESULT GetPlayerFlags(DPID player, DWORD* flags) = 0;
  // The last six methods are the ones IDirectPlay4 adds.
  virtual HRESULT GetGroupOwner(DPID group, DPID* owner) = 0;
  virtual HRESULT SetGroupOwner(DPID group, DPID owner) = 0;
  virtual HRESULT SendEx(DPID from, DPID to, DWORD flags, void* data, DWORD size, DWORD priority, DWORD timeout,
                         void* context, DWORD_PTR* messageId) = 0;
  virtual HRESULT GetMessageQueue(DPID from, DPID to, DWORD flags, DWORD* messages, DWORD* bytes) = 0;
  virtual HRESULT CancelMessage(DWORD messageId, DWORD flags) = 0;
  virtual HRESULT CancelPriority(DWORD minimum, DWORD maximum, DWORD flags) = 0;
};

// The same rule of fixed order holds for the lobby's table. An address is an opaque block of bytes
// to the caller, passed between these methods with its length.
class IDirectPlayLobby3 : public Wyndle::IUnknown {
 public:
  virtual HRESULT Connect(DWORD flags, IDirectPlay4** directPlay, Wyndle::IUnknown* outer) = 0;
  virtual HRESULT CreateAddress(const GUID& provider, const GUID& dataType, const void* data, DWORD size,
                                void* address, DWORD* addressSize) = 0;
  virtual HRESULT EnumAddress(LPDPENUMADDRESSCALLBACK callback, const void* address, DWORD size,
                              void* context) = 0;
  virtual HRESULT EnumAddressTypes(void* callback, const GUID& provider, void* context, DWORD flags) = 0;
  virtual HRESULT EnumLocalApplications(void* callback, void* context, DWORD flags) = 0;
  virtual HRESULT GetConnectionSettings(DWORD application, void* data, DWORD* size) = 0;
  virtual HRESULT ReceiveLobbyMessage(DWORD flags, DWORD application, DWORD* messageFlags, void* data,
                                      DWORD* size) = 0;
  virtual HRESULT RunApplication(DWORD flags, DWORD* application, void* connection, HANDLE event) = 0;
  virtual HRESULT SendLobbyMessage(DWORD flags, DWORD application, void* data, DWORD size) = 0;
  virtual HRESULT SetConnectionSettings(DWORD flags, DWORD application, void* connection) = 0;
  virtual HRESULT SetLobbyMessageEvent(DWORD flags, DWORD application, HANDLE event) = 0;
  // elements is an array of count parts, and the finished address goes to the caller's own buffer,
  // with its length passed through size.
  virtual HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count, void* address,
                                        DWORD* size) = 0;
  virtual HRESULT ConnectEx(DWORD flags, const GUID& interfaceId, void** directPlay, Wyndle::IUnknown* outer) = 0;
  virtual HRESULT RegisterApplication(DWORD flags, void* description) = 0;
  virtual HRESULT UnregisterApplication(DWORD flags, const GUID& application) = 0;
  virtual HRESULT WaitForConnectionSettings(DWORD flags) = 0;
};

// Made with CLSID_DirectPlay and IID_IDirectPlay through the COM registry;
// the provider and outer object are not used.
HRESULT DirectPlayCreate(GUID* provider, IDirectPlay4** directPlay, Wyndle::IUnknown* outer);
