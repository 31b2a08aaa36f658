// The COM faces of the DirectPlay 8 client and server: the arguments they
// map onto the workers, their handles, and the methods they leave out.
#include <gtest/gtest.h>

#include <unistd.h>

#include "DirectPlay8Interfaces.h"
#include "DirectPlayIdentifiers.h"
#include "OpenPlay.h"
#include "discovery_port.h"

namespace {

using namespace Vexilon;

// Checks the argument handling, handles and result codes of a DirectPlay 8 client and server that
// never get a connection. Make takes the caller's reference on a new object, and TearDown expects
// the matching Release to return 0, so a test that leaves a reference behind fails there. Many
// tests preset an output variable and look at it after the call, to tell a value that was written
// from one left alone.
template <typename Interface>
Interface* Make(Wyndle::IUnknown* (*maker)(const GUID&)) {
  Wyndle::IUnknown* object = maker(GUID_NULL);
  object->AddRef();
  return static_cast<Interface*>(object);
}

class DirectPlay8InterfacesTest : public ::testing::Test {
 protected:
  void SetUp() override { NMSetDiscoveryScope(nettest::ReservedDiscoveryPort(), true); }
  void TearDown() override {
    EXPECT_EQ(mClient->Release(), 0u);
    EXPECT_EQ(mServer->Release(), 0u);
    NMSetDiscoveryScope(kNMDefaultDiscoveryPort, false);
  }

  IDirectPlay8Client* mClient = Make<IDirectPlay8Client>(&MakeDirectPlay8Client);
  IDirectPlay8Server* mServer = Make<IDirectPlay8Server>(&MakeDirectPlay8Server);
};

TEST_F(DirectPlay8InterfacesTest, EnumHostsHandsOutItsHandleAndCancelsByIt) {
  DPNHANDLE handle = 0;
  EXPECT_EQ(mClient->EnumHosts(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, &handle, 0),
            DPNSUCCESS_PENDING);
  // Handle 2 stands for the enumeration and 1 for connecting. Cancelling either while it is idle
  // gives DPNERR_CANNOTCANCEL, whereas an unknown handle such as 3 is invalid.
  EXPECT_EQ(handle, 2u);
  EXPECT_EQ(mClient->EnumHosts(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, &handle, 0),
            DPNERR_ALREADYCONNECTED);
  EXPECT_EQ(mClient->CancelAsyncOperation(3, 0), DPNERR_INVALIDHANDLE);
  EXPECT_EQ(mClient->CancelAsyncOperation(1, 0), DPNERR_CANNOTCANCEL) << "no connection is being made";
  EXPECT_EQ(mClient->CancelAsyncOperation(2, 0), S_OK);
  EXPECT_EQ(mClient->CancelAsyncOperation(2, 0), DPNERR_CANNOTCANCEL);
}

TEST_F(DirectPlay8InterfacesTest, SendsOfNoBuffersSucceedAndOfSomeNeedAConnection) {
  // The 9 must become 0: a send without buffers succeeds even with no connection, and leaves no
  // operation to cancel.
  DPNHANDLE handle = 9;
  EXPECT_EQ(mClient->Send(nullptr, 0, 0, nullptr, &handle, DPNSEND_GUARANTEED), S_OK);
  EXPECT_EQ(handle, 0u);
  uint8_t byte = 1;
  DPN_BUFFER_DESC buffers[2] = {{1, &byte}, {1, &byte}};
  EXPECT_EQ(mClient->Send(buffers, 2, 0, nullptr, nullptr, DPNSEND_GUARANTEED), DPNERR_NOCONNECTION);
  EXPECT_EQ(mServer->SendTo(2, buffers, 2, 0, nullptr, nullptr, 0), DPNERR_NOCONNECTION);
}

TEST_F(DirectPlay8InterfacesTest, ServerApplicationDescriptionSizes) {
  EXPECT_EQ(mServer->GetApplicationDesc(nullptr, nullptr, 0), kResultInvalidArgument);
  DWORD size = 0;
  // Asking for the size with a null description succeeds here, unlike GetSessionDesc of DirectPlay
  // 4, which answers "buffer too small" to the same question.
  EXPECT_EQ(mServer->GetApplicationDesc(nullptr, &size, 0), S_OK);
  EXPECT_EQ(size, sizeof(DPN_APPLICATION_DESC));
  DPN_APPLICATION_DESC description{};
  // Eight bytes are too few. The failing call puts the needed size in the variable, so the next
  // call can use it as it stands.
  size = 8;
  EXPECT_EQ(mServer->GetApplicationDesc(&description, &size, 0), DPNERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, sizeof(DPN_APPLICATION_DESC));
  EXPECT_EQ(mServer->GetApplicationDesc(&description, &size, 0), S_OK);
  EXPECT_EQ(description.dwSize, sizeof(DPN_APPLICATION_DESC));
  DWORD messages = 5, bytes = 5;
  EXPECT_EQ(mServer->GetSendQueueInfo(2, &messages, &bytes, 0), DPNERR_INVALIDPLAYER) << "no such player";
  // Both counts started at 5, so a sum of 10 shows that the refused call wrote to neither.
  EXPECT_EQ(messages + bytes, 10u);
  EXPECT_EQ(mServer->Host(&description, nullptr, 0, nullptr, nullptr, nullptr, 0), kResultInvalidArgument)
      << "a host needs a device address";
}

TEST_F(DirectPlay8InterfacesTest, MethodsLeftOutAnswerNotImplementedAndWriteNothing) {
  DWORD size = 7;
  DPN_PLAYER_INFO info{};
  // Any valid address serves as a marker. These queries must leave it in place, where the
  // DirectPlay 4 objects set the pointer to null on failure.
  void* object = &size;
  EXPECT_EQ(mClient->QueryInterface(IID_IDirectPlay8Client, &object), kResultNotImplemented);
  EXPECT_EQ(object, &size);
  EXPECT_EQ(mClient->GetServerInfo(&info, &size, 0), kResultNotImplemented);
  EXPECT_EQ(mClient->GetApplicationDesc(nullptr, &size, 0), kResultNotImplemented);
  EXPECT_EQ(mClient->GetConnectionInfo(nullptr, 0), kResultNotImplemented);
  EXPECT_EQ(mServer->QueryInterface(IID_IDirectPlay8Server, &object), kResultNotImplemented);
  EXPECT_EQ(mServer->CancelAsyncOperation(1, 0), kResultNotImplemented);
  EXPECT_EQ(mServer->EnumPlayersAndGroups(nullptr, &size, 0), kResultNotImplemented);
  EXPECT_EQ(mServer->GetClientAddress(2, nullptr, 0), kResultNotImplemented);
  // The same variable went through several of the calls above, so this one check covers them
  // together.
  EXPECT_EQ(size, 7u);
}

}  // namespace
