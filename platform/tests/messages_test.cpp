/*
 * Checks which listeners a broadcast reaches, and in what order, while the set of listeners
 * changes under it. Each listener writes its name and the message to a log shared by the test,
 * then runs an action once, which may add, remove or destroy listeners or the broadcaster itself.
 * Comparing the whole log afterwards shows missing, doubled and misplaced deliveries alike. The
 * cases go from plain order through changes in the middle of a broadcast to destruction of either
 * side.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CMsgBroadcaster.h"
#include "CMsgListener.h"

namespace {

constexpr unsigned long kPing = 0x70696E67;  // "ping"

// Keeps its own copy of the listener's name, so an entry stays readable after that listener is
// destroyed. The defaulted comparison lets whole logs be compared at once.
struct Delivery {
  std::string listener;
  unsigned long message;
  bool operator==(const Delivery&) const = default;
};

// Prints the message in hex, so a ping to a shows as a/70696e67 in a failure.
void PrintTo(const Delivery& delivery, std::ostream* out) {
  *out << delivery.listener << "/" << std::hex << delivery.message;
}

// A listener that logs what it receives and then runs what the test asked
// of it (once).
class Listener : public CMsgListener {
 public:
  // Holds the log by reference, so the log has to outlive the listener.
  Listener(std::string name, std::vector<Delivery>& log) : mName(std::move(name)), mLog(log) {}
  // Logs before acting, because the action may destroy this very listener. No member is touched
  // after it has run.
  void DoMessage(unsigned long message, void*) override {
    mLog.push_back({mName, message});
    // The action is moved out of the member before it is called. It therefore stays alive if it
    // destroys the listener, and a nested broadcast that comes back here finds it empty and does
    // not run it again.
    if (mOnMessage) std::exchange(mOnMessage, nullptr)();
  }
  std::function<void()> mOnMessage;

 private:
  std::string mName;
  std::vector<Delivery>& mLog;
};

class MessagesTest : public ::testing::Test {
 protected:
  // The order of these members matters. They are destroyed from the last to the first, so the
  // listeners go while the broadcaster still exists, and the log goes after everything that may
  // write to it.
  std::vector<Delivery> log;
  std::unique_ptr<CMsgBroadcaster> broadcaster = std::make_unique<CMsgBroadcaster>();
  Listener a{"a", log}, b{"b", log}, c{"c", log};
};

TEST_F(MessagesTest, ListenersReceiveInTheOrderTheyWereAdded) {
  broadcaster->AddListener(&a);
  broadcaster->AddListener(&b);
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"a", kPing}, {"b", kPing}}));
}

TEST_F(MessagesTest, ListenerThatRemovesItselfLetsTheLaterOnesReceive) {
  broadcaster->AddListener(&a);
  broadcaster->AddListener(&b);
  broadcaster->AddListener(&c);
  // Taking out the first entry moves the others up, and b must not be skipped for it. The second
  // broadcast shows that a is really gone.
  a.mOnMessage = [&] { broadcaster->RemoveListener(&a); };
  broadcaster->BroadcastMessage(kPing, nullptr);
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"a", kPing}, {"b", kPing}, {"c", kPing}, {"b", kPing}, {"c", kPing}}));
}

TEST_F(MessagesTest, ListenerRemovedBeforeItsTurnReceivesNothing) {
  broadcaster->AddListener(&a);
  broadcaster->AddListener(&b);
  // The removal counts for the broadcast already running, not just for the next one.
  a.mOnMessage = [&] { broadcaster->RemoveListener(&b); };
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"a", kPing}}));
}

TEST_F(MessagesTest, ListenerAddedDuringABroadcastReceivesItLast) {
  broadcaster->AddListener(&a);
  broadcaster->AddListener(&b);
  // The action runs once, so c joins once, and the running broadcast still reaches it.
  a.mOnMessage = [&] { broadcaster->AddListener(&c); };
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"a", kPing}, {"b", kPing}, {"c", kPing}}));
}

TEST_F(MessagesTest, ListenerAddedTwiceReceivesTwiceAndGoesWithOneRemove) {
  broadcaster->AddListener(&a);
  broadcaster->AddListener(&b);
  broadcaster->AddListener(&a);
  b.mOnMessage = [&] { broadcaster->AddListener(&c); };  // a change in the middle serves nobody twice
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"a", kPing}, {"b", kPing}, {"a", kPing}, {"c", kPing}}));
  log.clear();
  // Both entries of a go with this one call; b and c keep their order.
  broadcaster->RemoveListener(&a);
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"b", kPing}, {"c", kPing}}));
}

TEST_F(MessagesTest, ListenerNotListeningStaysButIsSkipped) {
  broadcaster->AddListener(&a);
  broadcaster->AddListener(&b);
  a.SetListening(false);
  broadcaster->BroadcastMessage(kPing, nullptr);
  // Only the listener's own switch changed, so it is back in its old place, before b, without
  // being added again.
  a.SetListening(true);
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"b", kPing}, {"a", kPing}, {"b", kPing}}));
}

TEST_F(MessagesTest, BroadcasterThatIsNotBroadcastingSendsNothing) {
  broadcaster->AddListener(&a);
  broadcaster->SetBroadcasting(false);
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(MessagesTest, ListenerDestroyedDuringABroadcastIsNotCalledAgain) {
  auto doomed = std::make_unique<Listener>("doomed", log);
  broadcaster->AddListener(&a);
  broadcaster->AddListener(doomed.get());
  broadcaster->AddListener(&b);
  // No RemoveListener here: destroying the listener has to take it off the list while the
  // broadcast is running.
  a.mOnMessage = [&] { doomed.reset(); };
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"a", kPing}, {"b", kPing}}));
}

TEST_F(MessagesTest, ListenerDestroyedInItsOwnDoMessage) {
  auto self = std::make_unique<Listener>("self", log);
  broadcaster->AddListener(self.get());
  broadcaster->AddListener(&a);
  // The listener dies while its own DoMessage is still on the stack, so the broadcaster must not
  // use it once that call returns.
  self->mOnMessage = [&] { self.reset(); };
  broadcaster->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"self", kPing}, {"a", kPing}}));
}

// The destructor first tells every listener, then the broadcast that was
// running ends at once: c hears only of the destruction.
TEST_F(MessagesTest, BroadcasterDestroyedInsideABroadcast) {
  // The broadcast is called through a plain pointer, because the unique_ptr is emptied while the
  // call is still running.
  CMsgBroadcaster* raw = broadcaster.get();
  broadcaster->AddListener(&a);
  broadcaster->AddListener(&b);
  broadcaster->AddListener(&c);
  b.mOnMessage = [&] { broadcaster.reset(); };
  raw->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"a", kPing},
                                        {"b", kPing},
                                        {"a", kBroadcasterDestroyedMessage},
                                        {"b", kBroadcasterDestroyedMessage},
                                        {"c", kBroadcasterDestroyedMessage}}));
  broadcaster = std::make_unique<CMsgBroadcaster>();  // the listeners no longer know the old one
  // a can join a new broadcaster, and its destructor at the end of the test has to leave this one,
  // not the one destroyed above.
  broadcaster->AddListener(&a);
}

// The broadcaster goes in a broadcast nested in another broadcast of its
// own: both end without touching it again.
TEST_F(MessagesTest, BroadcasterDestroyedInsideANestedBroadcastOfItsOwn) {
  CMsgBroadcaster* raw = broadcaster.get();
  constexpr unsigned long kInner = 0x696E6E72;  // "innr"
  broadcaster->AddListener(&a);
  broadcaster->AddListener(&b);
  // On the ping, a starts the inner broadcast. It reaches a, whose action is already used up, then
  // b, which destroys the broadcaster. Both are told of that, and back in the outer broadcast b
  // never gets the ping.
  a.mOnMessage = [&] {
    b.mOnMessage = [&] { broadcaster.reset(); };
    raw->BroadcastMessage(kInner, nullptr);
  };
  raw->BroadcastMessage(kPing, nullptr);
  EXPECT_EQ(log, (std::vector<Delivery>{{"a", kPing},
                                        {"a", kInner},
                                        {"b", kInner},
                                        {"a", kBroadcasterDestroyedMessage},
                                        {"b", kBroadcasterDestroyedMessage}}));
}

TEST_F(MessagesTest, BroadcasterDestructionTellsTheListenersWhoIsGoing) {
  // Keeps the parameter of the destruction message, by which a listener on several broadcasters
  // can tell which one is going. It is compared as an address only, since the object no longer
  // exists by then.
  struct Witness : CMsgListener {
    void DoMessage(unsigned long message, void* parameter) override {
      if (message == kBroadcasterDestroyedMessage) gone = parameter;
    }
    void* gone = nullptr;
  } witness;
  CMsgBroadcaster* raw = broadcaster.get();
  broadcaster->AddListener(&witness);
  broadcaster.reset();
  EXPECT_EQ(witness.gone, raw);
}

TEST_F(MessagesTest, DestroyedListenerLeavesEveryBroadcaster) {
  CMsgBroadcaster second;
  {
    // Declared after `second` and inside a block, so it dies before both broadcasters. Its
    // destructor must clear one entry in the first and two in the second, or the broadcasts below
    // would call a dead object.
    Listener shortLived("short", log);
    broadcaster->AddListener(&shortLived);
    second.AddListener(&shortLived);
    second.AddListener(&shortLived);
  }
  broadcaster->BroadcastMessage(kPing, nullptr);
  second.BroadcastMessage(kPing, nullptr);
  EXPECT_TRUE(log.empty());
}

}  // namespace
