// The multiplayer transport over a real DirectPlay object: what its blocks
// hold, how it sends to a list, and the handles it refuses to make.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dplay_backend.h"
#include "mpg_transport.h"
#include "online_inprocess_support.h"

namespace {

using namespace onlinetest;

constexpr GUID kApplication{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// Each test gets a fresh handle on a real DirectPlay object. The send recorder is not installed
// here: tests that count sends set it themselves, and the connection test runs without it.
class OnlineTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSent.clear();
    gSendResults.clear();
    mHandle = MPG_Init(mOwner.Handle(), kQvlOwnerMessage, 0, &kApplication, "Alice");
    ASSERT_NE(mHandle, nullptr);
  }
  // Disconnecting needs the handle's memory, so that is freed last; freeing it is left to the
  // holder of the handle, not done by MPG_Disconnect.
  void TearDown() override {
    MPG_SetBackEndSend(nullptr);
    MPG_Disconnect(mHandle);
    GlobalFree(mHandle);
  }

  OwnerWindow mOwner;
  MPG_HANDLE* mHandle = nullptr;
};

TEST_F(OnlineTransportTest, BlocksHoldTheirFourWordsAndTheSizesOfTheirKinds) {
  static_assert(sizeof(MPG_HDR) == 16);
  // Making the handle reports the connections found: the TCP/IP provider.
  ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgConnectionFound).empty(); }));
  const MPG_HDR* connection = mOwner.OfKind(kMpgConnectionFound)[0];
  uint32_t provider = 0, size = 0;
  // Copied out rather than read through a cast pointer, which avoids any alignment demand on the
  // data. The provider is at offset 0, the size at 4 and the text at 8.
  std::memcpy(&provider, MPG_Data(connection), 4);
  std::memcpy(&size, MPG_Data(connection) + 4, 4);
  EXPECT_EQ(provider, 2u) << "TCP/IP";
  EXPECT_EQ(connection->size, size + 72);
  EXPECT_STRNE(reinterpret_cast<const char*>(MPG_Data(connection) + 8), "");

  // A connection with a host address reports it.
  ASSERT_EQ(MPG_Connect(mHandle, mOwner.Handle(), kQvlOwnerMessage, 2, TRUE, "127.0.0.1:2400", nullptr, nullptr), 0);
  ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgAddressFound).empty(); }));
  const MPG_HDR* address = mOwner.OfKind(kMpgAddressFound)[0];
  uint32_t addressKind = 0;
  std::memcpy(&addressKind, MPG_Data(address), 4);
  std::memcpy(&size, MPG_Data(address) + 4, 4);
  EXPECT_EQ(addressKind, 2u);
  // The fixed part added to the variable size depends on the kind of block: 12 here, against 72
  // for a connection.
  EXPECT_EQ(address->size, size + 12);
  EXPECT_STREQ(reinterpret_cast<const char*>(MPG_Data(address) + 8), "127.0.0.1:2400");
}

TEST_F(OnlineTransportTest, ASendToThreePlayersReturnsTheThirdResultWhateverTheSecondGave) {
  MPG_SetBackEndSend(&RecordSend);
  // Handed out one per send. The third is neither S_OK nor the error, so the returned value shows
  // which send it came from.
  gSendResults = {S_OK, DPERR_GENERIC, static_cast<HRESULT>(0x12345)};
  // The first word is the count and the ids follow: three receivers, 5, 7 and 9. That is why
  // receiver i is compared with list[i + 1].
  const uint32_t list[] = {3, 5, 7, 9};
  const char message[] = "hello";
  EXPECT_EQ(MPG_UserSendData(mHandle, reinterpret_cast<const MPG_RECIPIENTS*>(list), message, sizeof message),
            static_cast<HRESULT>(0x12345));
  ASSERT_EQ(gSent.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(gSent[i].receiver, list[i + 1]);
  const uint32_t empty[] = {0};
  EXPECT_EQ(MPG_UserSendData(mHandle, reinterpret_cast<const MPG_RECIPIENTS*>(empty), message, sizeof message), 0);
  EXPECT_EQ(gSent.size(), 3u) << "an empty list sends nothing";
}

TEST_F(OnlineTransportTest, NothingLargerThanTheLongestMessageLeaves) {
  MPG_SetBackEndSend(&RecordSend);
  // One byte over the limit is refused before reaching the back end. Dropping that byte gives
  // exactly the limit, which must still go out.
  std::vector<uint8_t> message(kMpgMaxSendBytes + 1);
  EXPECT_EQ(MPG_ChanSendData(mHandle, message.data(), static_cast<DWORD>(message.size())), DPERR_SENDTOOBIG);
  EXPECT_TRUE(gSent.empty());
  message.pop_back();
  EXPECT_EQ(MPG_ChanSendData(mHandle, message.data(), static_cast<DWORD>(message.size())), S_OK);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].receiver, 0u) << "the whole session";
}

TEST_F(OnlineTransportTest, UserDataIsNeitherStoredNorReadOverDirectPlay) {
  char buffer[8] = "kept";
  // Goes in as the buffer's capacity, 8, and comes back as the bytes read, 0. The call returns 0
  // all the same, so a caller must look at the size to learn that nothing was read.
  DWORD size = sizeof buffer;
  EXPECT_EQ(MPG_GetUserData(mHandle, "item", buffer, &size), 0);
  EXPECT_STREQ(buffer, "kept");
  EXPECT_EQ(size, 0u) << "nothing was read";
  EXPECT_EQ(MPG_PutUserData(mHandle, "item", buffer, sizeof buffer), 0);
  EXPECT_FALSE(MPG_HoldsUserData(mHandle));
}

TEST_F(OnlineTransportTest, OnlyDirectPlayHandlesAreMade) {
  OwnerWindow& owner = mOwner;
  // Kind 0 with the same sort of arguments succeeds in SetUp, so the kind alone is refused here.
  // The calls below keep kind 0 and each leave out one required argument.
  for (uint32_t kind : {1u, 2u}) EXPECT_EQ(MPG_Init(owner.Handle(), kQvlOwnerMessage, kind, &kApplication, "Bob"), nullptr);
  EXPECT_EQ(MPG_Init(owner.Handle(), kQvlOwnerMessage, 0, nullptr, "Bob"), nullptr);
  EXPECT_EQ(MPG_Init(owner.Handle(), kQvlOwnerMessage, 0, &kApplication, nullptr), nullptr);
  EXPECT_EQ(MPG_Init(nullptr, kQvlOwnerMessage, 0, &kApplication, "Bob"), nullptr) << "no owner window";
  // Connecting without a handle returns 0, the same value as a successful connection, so the
  // result cannot reveal a missing handle.
  EXPECT_EQ(MPG_Connect(nullptr, owner.Handle(), 0, 2, TRUE, nullptr, nullptr, nullptr), 0);
}

}  // namespace
