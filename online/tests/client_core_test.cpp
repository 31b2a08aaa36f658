// The online client core: one session at a time, the incoming queue's
// single handling pass, its bounds, the teardown, and the GUID helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dplay_backend.h"
#include "online_inprocess_support.h"
#include "online_protocol.h"
#include "online_users.h"

namespace {

using namespace onlinetest;

// A chat from the player of that id (kind 3, the text).
MPG_HDR* ChatBlock(uint32_t sender, const char* text) {
  const std::vector<uint8_t> message = qvlmpBuildMessage(kMsgChat, qvlmpChatBody(text, 3));
  MPG_HDR* block = MPG_AllocBlock(kMpgData, 2, sender, static_cast<uint32_t>(message.size()));
  std::memcpy(MPG_Data(block), message.data(), message.size());
  return block;
}

class OnlineClientCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSent.clear();
    MPG_SetBackEndSend(&RecordSend);
    ASSERT_EQ(qvlInit(mOwner.Handle(), kQvlOwnerMessage, 0, "Me", 0), 0);
    QVLDATA* data = qvlGetData();
    data->own.id = 2;
    data->own.info.version = kQvlVersion;
    data->own.info.nick = NickFromName("Me");
    _USERINFO ann{};
    ann.nick = NickFromName("Ann");
    ASSERT_EQ(qvlulUserAdd(ann, 3), 1);
  }
  void TearDown() override {
    qvlClose();
    MPG_SetBackEndSend(nullptr);
  }

  OwnerWindow mOwner;
  RecordingSink mSink;
};

TEST_F(OnlineClientCoreTest, ASecondInitChangesNothing) {
  MPG_HANDLE* transport = qvlGetData()->transport;
  EXPECT_EQ(qvlInit(mOwner.Handle(), kQvlOwnerMessage, 0, "Other", 0), kQvlAlreadyOpen);
  EXPECT_EQ(qvlGetData()->transport, transport);
  EXPECT_STREQ(qvlGetData()->loginName, "Me");
}

// A handler that shows a modal box lets further blocks arrive: they join
// the queue and the running pass handles them afterwards, in order.
TEST_F(OnlineClientCoreTest, BlocksArrivingDuringAHandlerAreHandledAfterItInOrder) {
  int depth = 0, deepest = 0;
  bool arrived = false;
  mSink.onHandler = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (!arrived) {
      arrived = true;
      qvlRecvMsg(0, ChatBlock(3, "second"));
      qvlRecvMsg(0, ChatBlock(3, "third"));
    }
    --depth;
  };
  qvlRecvMsg(0, ChatBlock(3, "first"));
  EXPECT_EQ(mSink.chats, (std::vector<std::string>{"Ann 3 first", "Ann 3 second", "Ann 3 third"}));
  EXPECT_EQ(deepest, 1) << "no nested pass";
}

TEST_F(OnlineClientCoreTest, CloseFreesQueuedBlocksAndZeroesTheState) {
  mSink.onHandler = [&] {
    mSink.onHandler = nullptr;
    for (int i = 0; i < 5; ++i) qvlRecvMsg(0, ChatBlock(3, "queued"));
    qvlClose();  // the leak checker sees any block left behind
  };
  qvlRecvMsg(0, ChatBlock(3, "first"));
  EXPECT_EQ(mSink.chats.size(), 1u);
  QVLDATA zero;
  std::memset(static_cast<void*>(&zero), 0, sizeof zero);
  EXPECT_EQ(std::memcmp(static_cast<const void*>(qvlGetData()), &zero, sizeof zero), 0);
  EXPECT_EQ(qvlConnect(mOwner.Handle(), kQvlOwnerMessage, 2, 1, nullptr, nullptr, nullptr), -1);
  MPG_HDR* late = ChatBlock(3, "late");
  EXPECT_EQ(qvlRecvMsg(0, late), -1) << "not taken without a session";
  GlobalFree(late);
}

TEST_F(OnlineClientCoreTest, TheQueueHoldsAtMostItsBoundAndASenderOnlyItsRate) {
  // Inside a handler every block stays queued until the pass goes on.
  size_t refusedBefore = 0;
  mSink.onHandler = [&] {
    mSink.onHandler = nullptr;
    for (uint32_t i = 0; i < kQvlMaxQueuedBlocks + 10; ++i) {
      qvlRecvMsg(0, ChatBlock(100 + i % 40, "x"));  // 40 senders, each within its rate
    }
    refusedBefore = mSink.refusals.size();
  };
  qvlRecvMsg(0, ChatBlock(3, "first"));
  EXPECT_EQ(refusedBefore, 10u);
  EXPECT_EQ(std::count(mSink.refusals.begin(), mSink.refusals.end(), "27 queue-full"), 10);
  mSink.refusals.clear();
  for (uint32_t i = 0; i < kQvlMaxMessagesPerSecond + 50; ++i) qvlRecvMsg(0, ChatBlock(3, "flood"));
  EXPECT_GE(mSink.refusals.size(), 50u);
  EXPECT_EQ(mSink.refusals.back(), "27 flood");
  EXPECT_GE(qvlDroppedBlocks(), 60u);
}

TEST_F(OnlineClientCoreTest, AFatalSendErrorShowsTheErrorNameAndAsksTheOwnerToEnd) {
  gSendResults = {DPERR_GENERIC};
  EXPECT_EQ(qvlmpSendLogoffMsg(), DPERR_GENERIC);
  ASSERT_EQ(mSink.boxes.size(), 1u);
  EXPECT_EQ(mSink.boxes[0], "modal 0 DPERR_GENERIC");
  // Besides the blocks of the transport, the owner gets the notice alone.
  ASSERT_TRUE(mOwner.PumpUntil([&] { return std::find(mOwner.notices.begin(), mOwner.notices.end(), kQvlFatalErrorNotice) != mOwner.notices.end(); }));
}

TEST_F(OnlineClientCoreTest, NullAndEqualGuids) {
  GUID zero{}, first{}, second{};
  EXPECT_TRUE(IsNullGuid(nullptr));
  EXPECT_TRUE(IsNullGuid(&zero));
  EXPECT_FALSE(IsEqualGuid(&zero, &zero)) << "two null GUIDs are not equal";
  ASSERT_TRUE(GetNewGuid(&first));
  ASSERT_TRUE(GetNewGuid(&second));
  EXPECT_FALSE(IsNullGuid(&first));
  EXPECT_TRUE(IsEqualGuid(&first, &first));
  EXPECT_FALSE(IsEqualGuid(&first, &second));
  EXPECT_FALSE(GetNewGuid(nullptr));
}

}  // namespace
