// IDirectPlay8Client and IDirectPlay8Server in the published method order
// after IUnknown's, and their adaptors over the layer's client and server.
// Records the layer never reads (capabilities, security, groups, service
// providers) are passed as untyped pointers. A receive buffer's handle is
// the network message itself, so it is pointer-sized.
#pragma once

#include <memory>

#include "VxnDirectPlayClient.h"
#include "VxnDirectPlayServer.h"

using DPN_BUFFER_DESC = Vexilon::_BUFFERDESC;

// Asynchronous handles the client hands out.
constexpr DPNHANDLE kConnectHandle = 1;
// Differs from kConnectHandle so that a handle tells a pending connect from a pending host search.
// Both are constants, so two searches started one after the other cannot be told apart by handle.
constexpr DPNHANDLE kEnumHostsHandle = 2;

// Compiled callers reach these methods by their place in the virtual table, not by name. Adding,
// removing or moving a declaration shifts every slot after it, and a caller built against the
// published order would then land in the wrong method. Methods the layer does not support
// therefore stay declared and are refused in ImpDirectPlay8Client.
class IDirectPlay8Client : public Wyndle::IUnknown {
 public:
  virtual HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) = 0;
  virtual HRESULT EnumServiceProviders(const GUID* provider, const GUID* application, void* buffer, DWORD* size,
                                       DWORD* returned, DWORD flags) = 0;
  // The host search exists on the client alone; IDirectPlay8Server has no such slot, which shifts
  // the methods that follow.
  virtual HRESULT EnumHosts(DPN_APPLICATION_DESC* description, IDirectPlay8Address* host,
                            IDirectPlay8Address* device, void* data, DWORD size, DWORD count, DWORD interval,
                            DWORD timeout, void* context, DPNHANDLE* handle, DWORD flags) = 0;
  virtual HRESULT CancelAsyncOperation(DPNHANDLE handle, DWORD flags) = 0;
  virtual HRESULT Connect(const DPN_APPLICATION_DESC* description, IDirectPlay8Address* host,
                          IDirectPlay8Address* device, const void* security, const void* credentials,
                          const void* data, DWORD size, void* context, DPNHANDLE* handle, DWORD flags) = 0;
  // Data comes as an array of `count` descriptors, so `count` is a number of buffers and not of
  // bytes.
  virtual HRESULT Send(const DPN_BUFFER_DESC* buffers, DWORD count, DWORD timeout, void* context, DPNHANDLE* handle,
                       DWORD flags) = 0;
  virtual HRESULT GetSendQueueInfo(DWORD* messages, DWORD* bytes, DWORD flags) = 0;
  virtual HRESULT GetApplicationDesc(DPN_APPLICATION_DESC* description, DWORD* size, DWORD flags) = 0;
  virtual HRESULT SetClientInfo(const DPN_PLAYER_INFO* info, void* context, DPNHANDLE* handle, DWORD flags) = 0;
  virtual HRESULT GetServerInfo(DPN_PLAYER_INFO* info, DWORD* size, DWORD flags) = 0;
  virtual HRESULT GetServerAddress(IDirectPlay8Address** address, DWORD flags) = 0;
  virtual HRESULT Close(DWORD flags) = 0;
  // The handle is a void* and not a DPNHANDLE because it carries a message pointer; an integer
  // type narrower than a pointer would cut it on a 64-bit build.
  virtual HRESULT ReturnBuffer(void* handle, DWORD flags) = 0;
  virtual HRESULT GetCaps(void* caps, DWORD flags) = 0;
  virtual HRESULT SetCaps(const void* caps, DWORD flags) = 0;
  virtual HRESULT SetSPCaps(const GUID* provider, const void* caps, DWORD flags) = 0;
  virtual HRESULT GetSPCaps(const GUID* provider, void* caps, DWORD flags) = 0;
  virtual HRESULT GetConnectionInfo(DPN_CONNECTION_INFO* info, DWORD flags) = 0;
  virtual HRESULT RegisterLobby(DPNHANDLE handle, void* lobby, DWORD flags) = 0;
};

// The same slot rule holds here as for IDirectPlay8Client. A server has many peers where a client
// has one, so calls about a peer take a DPNID first, as GetSendQueueInfo and GetConnectionInfo
// show.
class IDirectPlay8Server : public Wyndle::IUnknown {
 public:
  virtual HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) = 0;
  virtual HRESULT EnumServiceProviders(const GUID* provider, const GUID* application, void* buffer, DWORD* size,
                                       DWORD* returned, DWORD flags) = 0;
  // This is the third method after IUnknown's here but the fourth in IDirectPlay8Client, where
  // EnumHosts comes before it. The two interfaces are therefore not interchangeable, even where
  // their methods look alike.
  virtual HRESULT CancelAsyncOperation(DPNHANDLE handle, DWORD flags) = 0;
  virtual HRESULT GetSendQueueInfo(DPNID player, DWORD* messages, DWORD* bytes, DWORD flags) = 0;
  virtual HRESULT GetApplicationDesc(DPN_APPLICATION_DESC* description, DWORD* size, DWORD flags) = 0;
  virtual HRESULT SetServerInfo(const DPN_PLAYER_INFO* info, void* context, DPNHANDLE* handle, DWORD flags) = 0;
  virtual HRESULT GetClientInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD flags) = 0;
  virtual HRESULT GetClientAddress(DPNID player, IDirectPlay8Address** address, DWORD flags) = 0;
  virtual HRESULT GetLocalHostAddresses(IDirectPlay8Address** addresses, DWORD* count, DWORD flags) = 0;
  virtual HRESULT SetApplicationDesc(const DPN_APPLICATION_DESC* description, DWORD flags) = 0;
  // `devices` is an array of `count` address pointers, unlike the single device address that the
  // client's Connect takes.
  virtual HRESULT Host(const DPN_APPLICATION_DESC* description, IDirectPlay8Address** devices, DWORD count,
                       const void* security, const void* credentials, void* context, DWORD flags) = 0;
  virtual HRESULT SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD count, DWORD timeout, void* context,
                         DPNHANDLE* handle, DWORD flags) = 0;
  virtual HRESULT CreateGroup(const void* info, void* groupContext, void* context, DPNHANDLE* handle,
                              DWORD flags) = 0;
  virtual HRESULT DestroyGroup(DPNID group, void* context, DPNHANDLE* handle, DWORD flags) = 0;
  virtual HRESULT AddPlayerToGroup(DPNID group, DPNID player, void* context, DPNHANDLE* handle, DWORD flags) = 0;
  virtual HRESULT RemovePlayerFromGroup(DPNID group, DPNID player, void* context, DPNHANDLE* handle,
                                        DWORD flags) = 0;
  virtual HRESULT SetGroupInfo(DPNID group, void* info, void* context, DPNHANDLE* handle, DWORD flags) = 0;
  virtual HRESULT GetGroupInfo(DPNID group, void* info, DWORD* size, DWORD flags) = 0;
  virtual HRESULT EnumPlayersAndGroups(DPNID* ids, DWORD* count, DWORD flags) = 0;
  virtual HRESULT EnumGroupMembers(DPNID group, DPNID* ids, DWORD* count, DWORD flags) = 0;
  virtual HRESULT Close(DWORD flags) = 0;
  virtual HRESULT DestroyClient(DPNID player, const void* data, DWORD size, DWORD flags) = 0;
  virtual HRESULT ReturnBuffer(void* handle, DWORD flags) = 0;
  virtual HRESULT GetPlayerContext(DPNID player, void** context, DWORD flags) = 0;
  virtual HRESULT GetGroupContext(DPNID group, void** context, DWORD flags) = 0;
  virtual HRESULT GetCaps(void* caps, DWORD flags) = 0;
  virtual HRESULT SetCaps(const void* caps, DWORD flags) = 0;
  virtual HRESULT SetSPCaps(const GUID* provider, const void* caps, DWORD flags) = 0;
  virtual HRESULT GetSPCaps(const GUID* provider, void* caps, DWORD flags) = 0;
  virtual HRESULT GetConnectionInfo(DPNID player, DPN_CONNECTION_INFO* info, DWORD flags) = 0;
  virtual HRESULT RegisterLobby(DPNHANDLE handle, void* lobby, DWORD flags) = 0;
};

namespace Vexilon {

// Puts the published interface in front of one VxnDirectPlayClient. Supported calls go to the
// worker, mostly without the flags and other arguments it has no use for. The rest answer
// kResultNotImplemented and write nothing to their output arguments, so a caller must look at the
// result before it reads a size, count or pointer.
class ImpDirectPlay8Client : public IDirectPlay8Client {
 public:
  // The worker is made here and not in Initialize, so the forwarding methods can use mWorker
  // without a null test, even when they are called before Initialize.
  ImpDirectPlay8Client() : mWorker(std::make_unique<VxnDirectPlayClient>()) {}

  // No other interface can be reached from this object, and the output pointer is left as it was.
  // AddRef and Release are inherited from Wyndle::IUnknown.
  HRESULT QueryInterface(const IID&, void**) override { return kResultNotImplemented; }
  HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD) override {
    // The published call takes the context first and the worker takes the handler first, so the
    // two arguments change places here.
    return mWorker->Initialize(handler, context);
  }
  HRESULT EnumServiceProviders(const GUID*, const GUID*, void*, DWORD*, DWORD*, DWORD) override {
    return kResultNotImplemented;
  }
  HRESULT EnumHosts(DPN_APPLICATION_DESC*, IDirectPlay8Address*, IDirectPlay8Address*, void*, DWORD, DWORD, DWORD,
                    DWORD, void* context, DPNHANDLE* handle, DWORD) override;
  // The client has operations to cancel by handle; the server's method of this name refuses every
  // handle.
  HRESULT CancelAsyncOperation(DPNHANDLE handle, DWORD) override;
  HRESULT Connect(const DPN_APPLICATION_DESC* description, IDirectPlay8Address* host, IDirectPlay8Address*,
                  const void*, const void*, const void* data, DWORD size, void* context, DPNHANDLE* handle,
                  DWORD) override;
  // The flags are passed on here, while in the inline methods around it they are dropped.
  HRESULT Send(const DPN_BUFFER_DESC* buffers, DWORD count, DWORD, void*, DPNHANDLE* handle, DWORD flags) override;
  // The client reports no queue sizes, though the server does for each player. Both counters keep
  // whatever the caller had in them.
  HRESULT GetSendQueueInfo(DWORD*, DWORD*, DWORD) override { return kResultNotImplemented; }
  HRESULT GetApplicationDesc(DPN_APPLICATION_DESC*, DWORD*, DWORD) override { return kResultNotImplemented; }
  HRESULT SetClientInfo(const DPN_PLAYER_INFO* info, void*, DPNHANDLE*, DWORD) override;
  HRESULT GetServerInfo(DPN_PLAYER_INFO*, DWORD*, DWORD) override { return kResultNotImplemented; }
  HRESULT GetServerAddress(IDirectPlay8Address**, DWORD) override { return kResultNotImplemented; }
  // The flags are ignored, so each Close asks the worker for the same thing. The worker itself
  // lives until the adaptor is destroyed, so a ReturnBuffer that comes after Close still has an
  // object to go to.
  HRESULT Close(DWORD) override { return mWorker->Close(); }
  // MessageServerWatch::Serve does not delete a message that the caller's handler kept. This call
  // is the way such a message gets back to the layer, so the handle must be the one that came with
  // the message.
  HRESULT ReturnBuffer(void* handle, DWORD) override { return mWorker->ReturnBuffer(handle); }
  HRESULT GetCaps(void*, DWORD) override { return kResultNotImplemented; }
  HRESULT SetCaps(const void*, DWORD) override { return kResultNotImplemented; }
  HRESULT SetSPCaps(const GUID*, const void*, DWORD) override { return kResultNotImplemented; }
  HRESULT GetSPCaps(const GUID*, void*, DWORD) override { return kResultNotImplemented; }
  HRESULT GetConnectionInfo(DPN_CONNECTION_INFO*, DWORD) override { return kResultNotImplemented; }
  HRESULT RegisterLobby(DPNHANDLE, void*, DWORD) override { return kResultNotImplemented; }

 private:
  // Sole ownership: the worker goes when the adaptor goes. The unique_ptr also makes the adaptor
  // uncopyable, so two adaptors can never share one worker.
  std::unique_ptr<VxnDirectPlayClient> mWorker;
};

// Puts the published interface in front of one VxnDirectPlayServer, by the same rules as
// ImpDirectPlay8Client: supported calls are forwarded, and refused ones leave their outputs
// unwritten. Hosting, sending, per-player queries and removal are supported; groups, capabilities
// and stored contexts are not.
class ImpDirectPlay8Server : public IDirectPlay8Server {
 public:
  ImpDirectPlay8Server() : mWorker(std::make_unique<VxnDirectPlayServer>()) {}

  // Gives code inside the layer the server behind the interface. The reference is not counted, so
  // it is good only while the adaptor lives.
  VxnDirectPlayServer& Worker() { return *mWorker; }

  HRESULT QueryInterface(const IID&, void**) override { return kResultNotImplemented; }
  HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD) override {
    // Handler and context change places here too, as in the client's Initialize.
    return mWorker->Initialize(handler, context);
  }
  HRESULT EnumServiceProviders(const GUID*, const GUID*, void*, DWORD*, DWORD*, DWORD) override {
    return kResultNotImplemented;
  }
  HRESULT CancelAsyncOperation(DPNHANDLE, DWORD) override { return kResultNotImplemented; }
  HRESULT GetSendQueueInfo(DPNID player, DWORD* messages, DWORD* bytes, DWORD) override {
    // The player id picks whose queue is measured; the worker fills both counters and its result
    // goes back unchanged.
    return mWorker->GetSendQueueInfo(player, messages, bytes);
  }
  HRESULT GetApplicationDesc(DPN_APPLICATION_DESC* description, DWORD* size, DWORD) override;
  // Player information goes one way: a client can set its own and the server can read it with
  // GetClientInfo. The server's own information is refused here, and the client's GetServerInfo is
  // refused to match.
  HRESULT SetServerInfo(const DPN_PLAYER_INFO*, void*, DPNHANDLE*, DWORD) override { return kResultNotImplemented; }
  HRESULT GetClientInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD) override;
  HRESULT GetClientAddress(DPNID, IDirectPlay8Address**, DWORD) override { return kResultNotImplemented; }
  HRESULT GetLocalHostAddresses(IDirectPlay8Address**, DWORD*, DWORD) override { return kResultNotImplemented; }
  // A description is given through Host; it cannot be replaced through this call once the session
  // runs.
  HRESULT SetApplicationDesc(const DPN_APPLICATION_DESC*, DWORD) override { return kResultNotImplemented; }
  HRESULT Host(const DPN_APPLICATION_DESC* description, IDirectPlay8Address** devices, DWORD count, const void*,
               const void*, void*, DWORD) override;
  HRESULT SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD count, DWORD, void*, DPNHANDLE* handle,
                 DWORD flags) override;
  // The group methods from here to EnumGroupMembers all refuse. Since no group id is ever handed
  // out, a DPNID that this adaptor forwards stands for a player.
  HRESULT CreateGroup(const void*, void*, void*, DPNHANDLE*, DWORD) override { return kResultNotImplemented; }
  HRESULT DestroyGroup(DPNID, void*, DPNHANDLE*, DWORD) override { return kResultNotImplemented; }
  HRESULT AddPlayerToGroup(DPNID, DPNID, void*, DPNHANDLE*, DWORD) override { return kResultNotImplemented; }
  HRESULT RemovePlayerFromGroup(DPNID, DPNID, void*, DPNHANDLE*, DWORD) override { return kResultNotImplemented; }
  HRESULT SetGroupInfo(DPNID, void*, void*, DPNHANDLE*, DWORD) override { return kResultNotImplemented; }
  HRESULT GetGroupInfo(DPNID, void*, DWORD*, DWORD) override { return kResultNotImplemented; }
  // Refused for players as well as groups, so a caller that needs the list of players has to keep
  // its own.
  HRESULT EnumPlayersAndGroups(DPNID*, DWORD*, DWORD) override { return kResultNotImplemented; }
  HRESULT EnumGroupMembers(DPNID, DPNID*, DWORD*, DWORD) override { return kResultNotImplemented; }
  HRESULT Close(DWORD) override { return mWorker->Close(); }
  // The parting data and its size are dropped, so a successful answer says nothing about the
  // player having received them.
  HRESULT DestroyClient(DPNID player, const void*, DWORD, DWORD) override { return mWorker->RemoveClient(player); }
  HRESULT ReturnBuffer(void* handle, DWORD) override { return mWorker->ReturnBuffer(handle); }
  // The layer offers no stored player context; DispatchDestroyPlayer likewise sends a null pointer
  // in its message.
  HRESULT GetPlayerContext(DPNID, void**, DWORD) override { return kResultNotImplemented; }
  HRESULT GetGroupContext(DPNID, void**, DWORD) override { return kResultNotImplemented; }
  HRESULT GetCaps(void*, DWORD) override { return kResultNotImplemented; }
  HRESULT SetCaps(const void*, DWORD) override { return kResultNotImplemented; }
  HRESULT SetSPCaps(const GUID*, const void*, DWORD) override { return kResultNotImplemented; }
  HRESULT GetSPCaps(const GUID*, void*, DWORD) override { return kResultNotImplemented; }
  // Answered for each player on the server, while the client's counterpart refuses.
  HRESULT GetConnectionInfo(DPNID player, DPN_CONNECTION_INFO* info, DWORD) override;
  HRESULT RegisterLobby(DPNHANDLE, void*, DWORD) override { return kResultNotImplemented; }

 private:
  // Owned alone and made in the constructor, so it is never null while the adaptor lives; a
  // reference from Worker() must not outlast it.
  std::unique_ptr<VxnDirectPlayServer> mWorker;
};

// New objects with no reference, as the factory's makers.
Wyndle::IUnknown* MakeDirectPlay8Client(const GUID& interfaceId);
// Has the same signature as MakeDirectPlay8Client and MakeDirectPlay8Address, so that one
// function-pointer type fits all three; change them together. The caller takes its own reference,
// as MakeHostAddress does for an address.
Wyndle::IUnknown* MakeDirectPlay8Server(const GUID& interfaceId);

}  // namespace Vexilon
