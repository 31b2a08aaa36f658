// DirectPlay 4 between two processes over loopback: a peer program hosts,
// this process browses, joins and plays; the peer echoes what it gets. A
// cooperative thread waits on the receive event for the answers. The end
// of the session, by a clean close or by the host's death, reaches the
// joiner as one destroy message for the server player, then session lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "MainThreadIdle.h"
#include "OpenPlay.h"
#include "WinKernel.h"
#include "dplay4_support.h"
#include "discovery_port.h"

// Runs a joiner in this process against a host in a child process and checks what crosses between
// them. JoinPeer comes first in each test: it spawns the child, waits until browsing finds its
// session, and creates the player. From then on mPeer decides the cleanup: it is positive while a
// child still has to be reaped, and code that reaps the child before TearDown sets it to 0. The
// message test reads its answers on a second thread through a shared Answers, while the two tests
// of the session's end poll the queue through Drain.
extern char** environ;

namespace {

using namespace Vexilon;
using namespace dplay4test;

constexpr int kMessages = 1000;

// Message i: its number, then bytes that depend on it, 8 to 207 bytes.
std::string Numbered(int i) {
  std::string text = std::to_string(i) + ":";
  // Fills up with letters to 8 + i % 200 bytes, so message 0 is "0:abcdef" and message 999 has 207
  // bytes. The text depends only on i, so the receiver's side can rebuild it for comparison.
  for (int k = 0; text.size() < static_cast<size_t>(8 + i % 200); ++k) text += static_cast<char>('a' + (i + k) % 26);
  return text;
}

class DirectPlay4TwoProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept in a field because the child has to be given the same port, or browsing would not find
    // it.
    mDiscovery = nettest::ReservedDiscoveryPort();
    NMSetDiscoveryScope(mDiscovery, true);
  }
  void TearDown() override {
    mSession->Release();
    // The check matters: kill with process id 0 would signal this process's whole group.
    if (mPeer > 0) {
      kill(mPeer, SIGKILL);
      waitpid(mPeer, nullptr, 0);
    }
    NMSetDiscoveryScope(kNMDefaultDiscoveryPort, false);
  }

  void StartPeer() {
    std::mt19937 random(std::random_device{}());
    const std::string discovery = std::to_string(mDiscovery);
    const std::string port = std::to_string(20000 + random() % 40000);
    // The order must match what the peer reads: the discovery port first, then the session's port.
    char* const argv[] = {const_cast<char*>(QUORVIN_DPLAY4_PEER), const_cast<char*>(discovery.c_str()),
                          const_cast<char*>(port.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&mPeer, QUORVIN_DPLAY4_PEER, nullptr, nullptr, argv, environ), 0);
  }

  // True once the peer has ended (and is reaped).
  bool PeerEnded(int* status = nullptr) {
    int ended = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running, so only its own id means
    // that it ended. The reaped id is then dropped, as the system may give it to another process.
    if (mPeer <= 0 || waitpid(mPeer, &ended, WNOHANG) != mPeer) return false;
    mPeer = 0;
    if (status != nullptr) *status = ended;
    return true;
  }

  // Starts the peer (again on another port when its port was taken),
  // finds its session and joins it.
  void JoinPeer(HANDLE receiveEvent = nullptr) {
    DPSESSIONDESC2 filter{};
    filter.dwSize = sizeof filter;
    filter.guidApplication = kApplication;
    auto found = [](const DPSESSIONDESC2* session, DWORD*, DWORD, void* context) -> BOOL {
      static_cast<std::vector<GUID>*>(context)->push_back(session->guidInstance);
      return TRUE;
    };
    std::vector<GUID> sessions;
    ASSERT_EQ(mSession->EnumSessions(&filter, 0, found, &sessions, 0), S_OK);
    // Browsing goes on across the attempts. The wait ends when a session shows or the child exits;
    // with the list still empty, the next attempt starts a child on another port.
    for (int attempt = 0; attempt < 10 && sessions.empty(); ++attempt) {
      ASSERT_NO_FATAL_FAILURE(StartPeer());
      ASSERT_TRUE(RunUntil([&] { return !sessions.empty() || PeerEnded(); }));
    }
    ASSERT_FALSE(sessions.empty());
    DPSESSIONDESC2 chosen{};
    chosen.dwSize = sizeof chosen;
    chosen.guidInstance = sessions[0];
    ASSERT_EQ(mSession->Open(&chosen, 0), DPNSUCCESS_PENDING);
    char name[] = "Joiner";
    DPNAME player{sizeof(DPNAME), 0, name, nullptr};
    // Waits for the connection that Open began. The event given here is the one the receiving
    // thread waits on.
    ASSERT_EQ(mSession->CreatePlayer(&mPlayer, &player, receiveEvent, nullptr, 0, 0), S_OK);
  }

  // The next messages of the queue, as (sender, bytes).
  std::vector<std::pair<DPID, std::string>> Drain() {
    std::vector<std::pair<DPID, std::string>> messages;
    char buffer[256];
    DPID from = 0, to = 0;
    for (DWORD size = sizeof buffer; mSession->Receive(&from, &to, 0, buffer, &size) == S_OK; size = sizeof buffer) {
      messages.emplace_back(from, std::string(buffer, size));
    }
    return messages;
  }

  void ExpectSessionEnd() {
    std::vector<std::pair<DPID, std::string>> messages;
    ASSERT_TRUE(RunUntil([&] {
      // The two messages may arrive in different passes, so they are collected until both are
      // there.
      for (auto& message : Drain()) messages.push_back(message);
      return messages.size() >= 2;
    }));
    // Runs the loop a little longer so that a surplus message would be counted and fail the exact
    // size check below.
    RunCurrentEventLoop(0.1);  // nothing more comes
    for (auto& message : Drain()) messages.push_back(message);
    ASSERT_EQ(messages.size(), 2u);
    DPMSG_DESTROYPLAYERORGROUP destroyed{};
    ASSERT_EQ(messages[0].second.size(), sizeof destroyed);
    std::memcpy(&destroyed, messages[0].second.data(), sizeof destroyed);
    EXPECT_EQ(destroyed.dwType, DPSYS_DESTROYPLAYERORGROUP);
    EXPECT_EQ(destroyed.dwPlayerType, DPPLAYERTYPE_PLAYER);
    EXPECT_EQ(destroyed.dpId, DPID_SERVERPLAYER);
    DPMSG_SESSIONLOST lost{};
    ASSERT_EQ(messages[1].second.size(), sizeof lost);
    std::memcpy(&lost, messages[1].second.data(), sizeof lost);
    EXPECT_EQ(lost.dwType, DPSYS_SESSIONLOST);
  }

  uint16_t mDiscovery = 0;
  pid_t mPeer = 0;
  IDirectPlay4* mSession = Make<IDirectPlay4>(&MakeDirectPlay);
  DPID mPlayer = 0;
};

// What the waiting thread shares with the test.
struct Answers {
  IDirectPlay4* session = nullptr;
  HANDLE event = nullptr;
  std::vector<std::string> received;
  int wakes = 0;
  // Set last, once all answers are stored, so the test may read `received` as soon as it sees
  // this.
  bool done = false;
};

DWORD WINAPI ReceiveAnswers(LPVOID context) {
  auto& answers = *static_cast<Answers*>(context);
  char buffer[512];
  while (answers.received.size() < kMessages) {
    WaitForSingleObject(answers.event, INFINITE);
    ++answers.wakes;
    DPID from = 0, to = 0;
    // The event resets itself on each wake, and one wake may stand for several messages. The queue
    // is therefore emptied each time; otherwise messages could be left with no signal to announce
    // them.
    for (DWORD size = sizeof buffer; answers.session->Receive(&from, &to, 0, buffer, &size) == S_OK;
         size = sizeof buffer) {
      if (from != 0) answers.received.emplace_back(buffer, size);
    }
  }
  answers.done = true;
  return 0;
}

TEST_F(DirectPlay4TwoProcessTest, AThousandMessagesEachWayArriveWholeAndInOrder) {
  Answers answers;
  answers.session = mSession;
  // Created unsignalled and resetting itself, and before joining, because CreatePlayer takes the
  // handle.
  answers.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NO_FATAL_FAILURE(JoinPeer(answers.event));
  HANDLE thread = CreateThread(nullptr, 0, &ReceiveAnswers, &answers, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  for (int i = 0; i < kMessages; ++i) {
    std::string message = Numbered(i);
    ASSERT_EQ(mSession->SendEx(mPlayer, DPID_SERVERPLAYER, DPSEND_GUARANTEED, message.data(),
                               static_cast<DWORD>(message.size()), 0, 0, nullptr, nullptr),
              S_OK)
        << i;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  while (!answers.done && std::chrono::steady_clock::now() < deadline) {
    // The waiting thread is cooperative, so the main thread has to give way here for it to make
    // progress.
    Wyndle::YieldWaitPass();
    Wyndle::IdleMainThread(1.0);
  }
  // Stops the test if answers are lacking, so the loop below does not index past the end of
  // `received`.
  ASSERT_TRUE(answers.done) << answers.received.size() << " answers";
  EXPECT_GT(answers.wakes, 0);
  for (int i = 0; i < kMessages; ++i) ASSERT_EQ(answers.received[i], Numbered(i)) << i;
  CloseHandle(thread);
  CloseHandle(answers.event);
}

TEST_F(DirectPlay4TwoProcessTest, AHostThatClosesEndsTheSession) {
  ASSERT_NO_FATAL_FAILURE(JoinPeer());
  char close[] = "close";
  // Sends 5 bytes without the terminator, because the peer compares exactly the bytes received
  // with "close".
  ASSERT_EQ(mSession->SendEx(mPlayer, DPID_SERVERPLAYER, DPSEND_GUARANTEED, close, 5, 0, 0, nullptr, nullptr), S_OK);
  ExpectSessionEnd();
  int status = -1;
  ASSERT_TRUE(RunUntil([&] { return PeerEnded(&status); }));
  // The peer returns 0 only after closing its session; its other exit codes report a failed start.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(DirectPlay4TwoProcessTest, AHostThatDiesEndsTheSession) {
  ASSERT_NO_FATAL_FAILURE(JoinPeer());
  // SIGKILL cannot be caught, so the host gets no chance to close its session and the joiner must
  // notice the loss itself.
  kill(mPeer, SIGKILL);
  waitpid(mPeer, nullptr, 0);
  mPeer = 0;
  ExpectSessionEnd();
}

}  // namespace
