// The DirectPlay 4 back end against online_tool processes on loopback:
// hosting, finding and joining a session, what the receive thread posts,
// and the end of the session when the host dies. Also the error names.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "OpenPlay.h"
#include "dplay_backend.h"
#include "mpg_transport.h"
#include "online_inprocess_support.h"
#include "online_test_support.h"

namespace {

using namespace onlinetest;

// Runs the back end inside the test process and reads its results from one place, the blocks that
// the owner window collects. The calls go in a fixed order: discovery scope, dplayInit,
// dplayConnect, dplayLogin. Their return values are checked at once, while logins, data and
// departures are awaited by pumping the window until a block of that kind is there. One test hosts
// and watches a joiner leave, one fills a stopped joiner's queue, and one joins a session hosted
// by another process. The test of error names needs no context and starts nothing.
class DirectPlayBackEndTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Stays null in a test that never calls Start. TearDown runs before the members are destroyed,
    // so the owner window still exists while the context disconnects.
    if (mContext != nullptr) dplayDisconnect(mContext);
  }

  // Starts the back end on the scene's discovery port, on loopback.
  void Start() {
    NMSetDiscoveryScope(static_cast<uint16_t>(mScene.discovery), true);
    mContext = dplayInit(mOwner.Handle(), kQvlOwnerMessage, &DPQVLXK_GUID);
    ASSERT_NE(mContext, nullptr);
  }

  // Starts the back end and hosts the session "Salle" as player "Host".
  void Host() {
    // A failed ASSERT returns only from the function it stands in. The wrapper carries the stop
    // outwards, so a null context never reaches dplayConnect.
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string address = "127.0.0.1:" + std::to_string(mScene.port);
    ASSERT_EQ(dplayConnect(mContext, mOwner.Handle(), kQvlOwnerMessage, 2, TRUE, address.c_str(), nullptr, nullptr),
              0);
    // The host passes TRUE and a session name but no GUID; a joiner passes FALSE and the GUID it
    // found.
    ASSERT_EQ(dplayLogin(mContext, mOwner.Handle(), kQvlOwnerMessage, "Host", nullptr, TRUE, "Salle", nullptr, 0), 0);
    // The 0 from dplayLogin does not mean the login is complete: that is told by a later block.
    ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgLoggedIn).empty(); }));
  }

  Scene mScene;
  OwnerWindow mOwner;
  DPLAY_CONTEXT* mContext = nullptr;
};

TEST_F(DirectPlayBackEndTest, ErrorNamesAreThePublishedOnes) {
  struct Case {
    HRESULT code;
    const char* name;
  } cases[] = {
      {0, "DP_OK"},
      {static_cast<HRESULT>(0x8877001E), "DPERR_BUFFERTOOSMALL"},
      {static_cast<HRESULT>(0x8877010E), "DPERR_BUSY"},
      {static_cast<HRESULT>(0x88770168), "DPERR_CONNECTIONLOST"},
      {static_cast<HRESULT>(0x80000001), "DPERR_UNSUPPORTED"},
      {static_cast<HRESULT>(0x80000008), "DPERR_GENERIC"},
      {static_cast<HRESULT>(0x8877042E), "DPERR_NOTLOBBIED"},
      {static_cast<HRESULT>(0x887707D0), "DPERR_AUTHENTICATIONFAILED"},
      {static_cast<HRESULT>(0x80001234), "0x80001234"},
  };
  for (const Case& test : cases) {
    char text[64] = {};
    // The return value is the code passed in, also for the last row, which has no name and is
    // written as hexadecimal digits.
    EXPECT_EQ(dplayGetErrorString(test.code, text, sizeof text), test.code);
    EXPECT_STREQ(text, test.name);
  }
  char small[4] = {'k', 'e', 'p', 't'};
  dplayGetErrorString(0, small, sizeof small);
  // The four bytes have no terminator, so the length is given explicitly.
  EXPECT_EQ(std::string(small, 4), "kept") << "\"DP_OK\" needs 6 bytes";
  char exact[6] = {};
  dplayGetErrorString(0, exact, sizeof exact);
  EXPECT_STREQ(exact, "DP_OK");
}

TEST_F(DirectPlayBackEndTest, TheHostIsPlayerOneAndSeesAJoinerLeave) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const MPG_HDR* loggedIn = mOwner.OfKind(kMpgLoggedIn)[0];
  EXPECT_EQ(loggedIn->receiver, 1u);
  EXPECT_EQ(loggedIn->size, 16u);
  EXPECT_STREQ(reinterpret_cast<const char*>(MPG_Data(loggedIn)), "Host");

  // The joiner is served while the blocks are pumped here.
  ToolProcess joiner(mScene, "Bea", {"join", "--address", "127.0.0.1"});
  // The joiner's hello arrives as data from its player.
  ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgData).empty(); })) << mOwner.Kinds();
  // The joiner's id is not known beforehand, so it is taken from the sender of its first message.
  const uint32_t joinerId = mOwner.OfKind(kMpgData)[0]->sender;
  EXPECT_GT(joinerId, 1u);
  joiner.Kill();
  ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgPlayerLeft).empty(); }));
  uint32_t left = 0;
  std::memcpy(&left, MPG_Data(mOwner.OfKind(kMpgPlayerLeft)[0]), 4);
  EXPECT_EQ(left, joinerId);
}

// A joiner that stops reading: what waits for it is counted by the real
// queue, the transport refuses further sends to it once more than its
// backlog waits (DPERR_BUSY, at most one message past the bound), and when
// the joiner reads again everything drains and the session goes on.
TEST_F(DirectPlayBackEndTest, AJoinerThatStopsReadingIsRefusedFurtherSendsAndTheSessionGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Host());
  ToolProcess joiner(mScene, "Bea", {"join", "--address", "127.0.0.1"});
  ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgData).empty(); })) << mOwner.Kinds();
  const uint32_t joinerId = mOwner.OfKind(kMpgData)[0]->sender;
  EXPECT_EQ(dplayGetSendBacklog(mContext, joinerId), 0u);

  MPG_HANDLE transport{};
  transport.backend = mContext;
  // The id lies directly behind the list, which is set to 1 for a single recipient.
  struct {
    MPG_RECIPIENTS list;
    uint32_t id;
  } to{{1}, joinerId};
  const std::vector<uint8_t> message(16 * 1024, 0xEE);
  const auto send = [&] {
    return MPG_UserSendData(&transport, &to.list, message.data(), static_cast<DWORD>(message.size()));
  };
  // A stopped process keeps its connection open but reads nothing, so its messages pile up instead
  // of it leaving the session.
  ASSERT_EQ(kill(joiner.Pid(), SIGSTOP), 0);
  HRESULT result = S_OK;
  int sent = 0;
  // The count includes the refused send. The limit of 8192 messages of 16 KB, 128 MB in all, ends
  // the loop if no send is ever refused.
  for (; sent < 8192 && result == S_OK; ++sent) result = send();
  // Read before the joiner resumes, since it would then start to empty the queue.
  const DWORD waiting = dplayGetSendBacklog(mContext, joinerId);
  ASSERT_EQ(kill(joiner.Pid(), SIGCONT), 0);
  EXPECT_EQ(result, DPERR_BUSY) << "after " << sent << " sends";
  EXPECT_GT(waiting, kMpgMaxBacklogBytes);
  EXPECT_LE(waiting, kMpgMaxBacklogBytes + message.size()) << "nothing is queued past the bound";

  ASSERT_TRUE(mOwner.PumpUntil([&] { return dplayGetSendBacklog(mContext, joinerId) == 0; }))
      << dplayGetSendBacklog(mContext, joinerId) << " bytes still wait";
  EXPECT_TRUE(mOwner.OfKind(kMpgPlayerLeft).empty()) << "the joiner is still in the session";
  EXPECT_TRUE(mOwner.OfKind(kMpgSessionLost).empty());
  EXPECT_EQ(send(), S_OK) << "sends go through again";
}

TEST_F(DirectPlayBackEndTest, AJoinerFindsTheSessionGetsItsIdAndLosesTheSessionWithTheHost) {
  ToolProcess host(mScene, "Hana", {"host", "--session", "Salle"});
  // The session must exist before this side starts to look for it.
  ASSERT_TRUE(host.WaitForLine("logged-in 1"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(dplayConnect(mContext, mOwner.Handle(), kQvlOwnerMessage, 2, FALSE, "127.0.0.1", nullptr, nullptr), 0);
  ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgSessionFound).empty(); })) << mOwner.Kinds();
  const MPG_HDR* found = mOwner.OfKind(kMpgSessionFound)[0];
  EXPECT_EQ(found->size, kMpgSessionFoundSize);
  // The session's GUID fills the first 16 bytes of the data, and the name follows it.
  EXPECT_STREQ(reinterpret_cast<const char*>(MPG_Data(found) + 16), "Salle");
  ASSERT_FALSE(mOwner.OfKind(kMpgAddressFound).empty()) << "the connection's address is reported";
  const std::string reported = reinterpret_cast<const char*>(MPG_Data(mOwner.OfKind(kMpgAddressFound)[0]) + 8);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the port open.
  EXPECT_EQ(reported.rfind("127.0.0.1:", 0), 0u) << reported;
  GUID session{};
  std::memcpy(&session, MPG_Data(found), sizeof session);
  ASSERT_EQ(dplayLogin(mContext, mOwner.Handle(), kQvlOwnerMessage, "Jo", &session, FALSE, nullptr, nullptr, 0), 0);
  ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgLoggedIn).empty(); }));
  EXPECT_GT(mOwner.OfKind(kMpgLoggedIn)[0]->receiver, 1u);

  // A peer sends 3 bytes, then 4: only the 4 arrive.
  ToolProcess peer(mScene, "raw", {"rawpeer", "--address", "127.0.0.1"});
  ASSERT_TRUE(peer.WaitForPrefix("joined "));
  peer.Send("bytes 010203");
  // Sent second on purpose: had the 3 bytes been delivered, they would be the first data block and
  // the size check below would fail.
  peer.Send("bytes 01020304");
  ASSERT_TRUE(peer.WaitForLine("done bytes"));
  ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgData).empty(); }));
  const MPG_HDR* data = mOwner.OfKind(kMpgData)[0];
  EXPECT_EQ(data->size, 4u);
  EXPECT_EQ(std::memcmp(MPG_Data(data), "\x01\x02\x03\x04", 4), 0);

  host.Kill();
  ASSERT_TRUE(mOwner.PumpUntil([&] { return !mOwner.OfKind(kMpgSessionLost).empty(); }));
  std::vector<uint32_t> kinds;
  // Keeps the two kinds in order of arrival, to show that the loss of the session comes after the
  // last departure.
  for (const MPG_HDR* block : mOwner.blocks) {
    if (block->kind == kMpgPlayerLeft || block->kind == kMpgSessionLost) kinds.push_back(block->kind);
  }
  EXPECT_EQ(kinds.back(), kMpgSessionLost);
  const std::vector<MPG_HDR*> left = mOwner.OfKind(kMpgPlayerLeft);
  ASSERT_FALSE(left.empty());
  uint32_t id = 0;
  // The peer may have been reported as leaving too, so only the last departure is checked; id 1 is
  // the host's.
  std::memcpy(&id, MPG_Data(left.back()), 4);
  EXPECT_EQ(id, 1u) << "the host left";
  EXPECT_EQ(mOwner.OfKind(kMpgData).size(), 1u) << "the 3-byte message was dropped";
}

}  // namespace
