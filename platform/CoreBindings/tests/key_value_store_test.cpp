/*
 * Checks the key-value store and the observers hooked to its keys. SetKeyPathValue tells the
 * observers "changing", stores the value, tells them "changed" and then tells the observers of
 * dependent keys; an equal value does none of this unless forced. A hook is known to both the
 * store and the observer, so whichever is destroyed first has to clear it at the other. Many tests
 * use mOnNextCall to unhook or destroy something in the middle of a round, and the last ones
 * compare reports and log lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CBKeyValueObserver.h"
#include "CBKeyValueStore.h"
#include "cb_test_support.h"

namespace {

using cbtest::RecordingObserver;
using cbtest::StderrCapture;
using cbtest::UInt32Value;
using Log = std::vector<std::string>;

// The store is declared first and destroyed last, so the observers can still unhook from it when
// they go. The log comes before the observers that write to it.
class CBKeyValueStoreTest : public testing::Test {
 protected:
  CBKeyValueStore store;
  Log log;
  RecordingObserver first{"first", log};
  RecordingObserver second{"second", log};
};

TEST_F(CBKeyValueStoreTest, TellsObserversBeforeAndAfterTheChange) {
  store.ObserveKeyPathValue("volume", &first);
  store.ObserveKeyPathValue("volume", &second);
  store.SetKeyPathValue("volume", UInt32Value(4), false);
  EXPECT_EQ(log, (Log{"first changing volume", "second changing volume", "first changed volume",
                      "second changed volume"}));
  // mValuesSeen has one entry per call, holding what the store contained at that moment.
  EXPECT_FALSE(first.mValuesSeen[0].IsValid());  // before: nothing stored yet
  EXPECT_EQ(first.mValuesSeen[1], UInt32Value(4));
  EXPECT_EQ(store.GetKeyPathValue("volume"), UInt32Value(4));
}

TEST_F(CBKeyValueStoreTest, AnEqualValueChangesNothingUnlessForced) {
  // Stored before anyone is hooked, so the log starts empty and the next write has an equal value
  // to meet.
  store.SetKeyPathValue("volume", UInt32Value(4), false);
  store.ObserveKeyPathValue("volume", &first);
  store.ObserveKeyPathValue("loudness", &second);
  store.AddDependentKey("volume", "loudness");

  store.SetKeyPathValue("volume", UInt32Value(4), false);
  EXPECT_TRUE(log.empty());

  store.SetKeyPathValue("volume", UInt32Value(4), true);
  // Forcing runs the whole round with the value unchanged. The dependent key takes part too, but
  // with "changed" alone.
  EXPECT_EQ(log, (Log{"first changing volume", "first changed volume", "second changed loudness"}));
}

TEST_F(CBKeyValueStoreTest, DependentsHearOnlyChangedAndAreNotFollowedFurther) {
  store.AddDependentKey("volume", "loudness");
  store.AddDependentKey("volume", "loudness");  // declared once
  // A second link in the chain: "volume" leads to "loudness", which leads to "meter". A write to
  // "volume" goes one step, so the observer of "meter" hears nothing.
  store.AddDependentKey("loudness", "meter");
  store.ObserveKeyPathValue("loudness", &first);
  store.ObserveKeyPathValue("meter", &second);
  store.SetKeyPathValue("volume", UInt32Value(1), false);
  EXPECT_EQ(log, (Log{"first changed loudness"}));
}

// Observers of "*" and of the key itself are told in one sequence ordered by address, not one
// group after the other.
TEST_F(CBKeyValueStoreTest, ObserversOfAnyKeyAreMergedByAddress) {
  RecordingObserver* lower = std::min(&first, &second);
  RecordingObserver* higher = std::max(&first, &second);
  // A local object, so whether its address lies below, between or above those of the fixture's
  // observers is not known beforehand. The expected order is therefore worked out at run time.
  RecordingObserver keyObserver{"key", log};
  store.ObserveKeyPathValue("*", lower);
  store.ObserveKeyPathValue("*", higher);
  store.ObserveKeyPathValue("volume", &keyObserver);

  store.SetKeyPathValue("volume", UInt32Value(1), false);
  std::vector<std::string> expected;
  std::vector<const CBKeyValueObserver*> order{lower, higher};
  // std::less gives a total order even for pointers to unrelated objects, which the plain <
  // operator does not promise.
  order.insert(std::upper_bound(order.begin(), order.end(), &keyObserver, std::less<>()), &keyObserver);
  for (const CBKeyValueObserver* observer : order) {
    expected.push_back(observer == &keyObserver ? "key changed volume"
                                                : (observer == &first ? "first changed volume" : "second changed volume"));
  }
  // Three observers make three "changing" calls first; the "changed" calls start at index 3.
  const Log changed(log.begin() + 3, log.end());
  EXPECT_EQ(changed, expected);
}

TEST_F(CBKeyValueStoreTest, ObserversOfAnyKeyHearOnlyKeysWithAStateOfTheirOwn) {
  store.ObserveKeyPathValue("*", &first);
  // Nobody observes "volume" by name and it has no dependents, so the observer of "*" is not told
  // although the value is stored.
  store.SetKeyPathValue("volume", UInt32Value(1), false);
  EXPECT_TRUE(log.empty());
  store.AddDependentKey("volume", "loudness");  // gives "volume" a state
  store.SetKeyPathValue("volume", UInt32Value(2), false);
  EXPECT_EQ(log, (Log{"first changing volume", "first changed volume"}));
}

// The list of observers is looked at again for the second half of the round, so one that has left
// during "changing" is no longer in it.
TEST_F(CBKeyValueStoreTest, AnObserverThatUnhooksWhileChangingHearsNoChanged) {
  store.ObserveKeyPathValue("volume", &first);
  store.ObserveKeyPathValue("volume", &second);
  first.mOnNextCall = [&] { store.IgnoreKeyPathValue("volume", &first); };
  store.SetKeyPathValue("volume", UInt32Value(1), false);
  EXPECT_EQ(log, (Log{"first changing volume", "second changing volume", "second changed volume"}));
  EXPECT_FALSE(first.AmObserving(&store, "volume"));
}

// Being unhooked takes effect from the next half of the round: the second observer still gets the
// "changing" that was under way, but no "changed".
TEST_F(CBKeyValueStoreTest, AnObserverUnhookedByAnotherIsStillToldThisRound) {
  store.ObserveKeyPathValue("volume", &first);
  store.ObserveKeyPathValue("volume", &second);
  first.mOnNextCall = [&] { second.StopObserving(); };
  store.SetKeyPathValue("volume", UInt32Value(1), false);
  EXPECT_EQ(log, (Log{"first changing volume", "second changing volume", "first changed volume"}));
}

// Unlike one that was merely unhooked, a destroyed observer must be skipped at once, even in the
// half of the round that is under way.
TEST_F(CBKeyValueStoreTest, AnObserverDestroyedByAnotherIsNotToldAgain) {
  auto doomed = std::make_unique<RecordingObserver>("doomed", log);
  store.ObserveKeyPathValue("volume", &first);
  store.ObserveKeyPathValue("volume", doomed.get());
  first.mOnNextCall = [&] { doomed.reset(); };
  store.SetKeyPathValue("volume", UInt32Value(1), false);
  EXPECT_EQ(log, (Log{"first changing volume", "first changed volume"}));
}

TEST_F(CBKeyValueStoreTest, AnObserverMayDestroyItself) {
  auto doomed = std::make_unique<RecordingObserver>("doomed", log);
  store.ObserveKeyPathValue("volume", doomed.get());
  store.ObserveKeyPathValue("volume", &first);
  // The observer goes during its own call. The store must not use it afterwards, yet has to carry
  // on with the next one.
  doomed->mOnNextCall = [&] { doomed.reset(); };
  store.SetKeyPathValue("volume", UInt32Value(1), false);
  EXPECT_EQ(log, (Log{"doomed changing volume", "first changing volume", "first changed volume"}));
}

TEST_F(CBKeyValueStoreTest, AStoreDestroyedWhileTellingStops) {
  auto doomed = std::make_unique<CBKeyValueStore>();
  // Kept because reset() empties doomed while the call made through this pointer is still running.
  CBKeyValueStore* address = doomed.get();
  doomed->ObserveKeyPathValue("volume", &first);
  doomed->ObserveKeyPathValue("volume", &second);
  doomed->AddDependentKey("volume", "loudness");
  doomed->ObserveKeyPathValue("loudness", &second);
  first.mOnNextCall = [&] { doomed.reset(); };
  address->SetKeyPathValue("volume", UInt32Value(1), false);
  // Nothing follows the first call: the second observer, the "changed" half and the dependent key
  // are all dropped.
  EXPECT_EQ(log, (Log{"first changing volume"}));
  // The address now serves only to identify the store, as the object behind it is gone.
  EXPECT_FALSE(first.AmObserving(address, "volume"));
  EXPECT_FALSE(second.AmObserving(address, "loudness"));
}

TEST_F(CBKeyValueStoreTest, DestroyingAnObserverUnhooksItFromEveryKey) {
  auto observer = std::make_unique<RecordingObserver>("gone", log);
  store.ObserveKeyPathValue("volume", observer.get());
  store.ObserveKeyPathValue("balance", observer.get());
  // Shares a key with the observer that goes, to show that only the destroyed one's hook is
  // removed.
  store.ObserveKeyPathValue("balance", &first);
  CBKeyValueObserver* address = observer.get();
  observer.reset();
  EXPECT_FALSE(store.IsObserving("volume", address));
  EXPECT_FALSE(store.IsObserving("balance", address));
  EXPECT_TRUE(store.IsObserving("balance", &first));
  store.SetKeyPathValue("balance", UInt32Value(1), false);
  EXPECT_EQ(log, (Log{"first changing balance", "first changed balance"}));
}

// One observer is hooked to the same key name in two stores. Destroying one store must clear that
// hook alone.
TEST_F(CBKeyValueStoreTest, DestroyingAStoreUnhooksItsObservers) {
  auto other = std::make_unique<CBKeyValueStore>();
  other->ObserveKeyPathValue("volume", &first);
  store.ObserveKeyPathValue("volume", &first);
  CBKeyValueStore* address = other.get();
  other.reset();
  EXPECT_FALSE(first.AmObserving(address, "volume"));
  EXPECT_TRUE(first.AmObserving(&store, "volume"));
}

// Covers several keys and a key with two observers. The hooks have to vanish from the observers'
// side as well, which AmObserving shows.
TEST_F(CBKeyValueStoreTest, RemoveObserversUnhooksEveryKey) {
  store.ObserveKeyPathValue("a", &first);
  store.ObserveKeyPathValue("b", &first);
  store.ObserveKeyPathValue("b", &second);
  store.RemoveObservers();
  EXPECT_FALSE(first.AmObserving(&store, "a"));
  EXPECT_FALSE(first.AmObserving(&store, "b"));
  EXPECT_FALSE(second.AmObserving(&store, "b"));
  store.SetKeyPathValue("b", UInt32Value(1), false);
  EXPECT_TRUE(log.empty());
}

TEST_F(CBKeyValueStoreTest, HasKeyOfAnyKeyAndStoredValues) {
  // True even in an empty store, as "*" stands for any key.
  EXPECT_TRUE(store.HasKey("*"));
  EXPECT_FALSE(store.HasKey("volume"));
  // A stored 0 counts as a key; what matters is that a valid value is there, not what it is.
  store.SetKeyValue("volume", UInt32Value(0));
  EXPECT_TRUE(store.HasKey("volume"));
}

TEST_F(CBKeyValueStoreTest, HookingTwiceHooksOnce) {
  store.ObserveKeyPathValue("volume", &first);
  store.ObserveKeyPathValue("volume", &first);
  store.SetKeyPathValue("volume", UInt32Value(1), false);
  // One "changing" and one "changed". A second hook would make it four.
  EXPECT_EQ(log.size(), 2U);
}

// One misuse of the store, with the reports it should cause in the order in which they are
// printed.
struct PreconditionCase {
  const char* name;
  void (*act)(CBKeyValueStore& store, CBKeyValueObserver& observer);
  std::vector<std::string> reports;
};

class CBKeyValueStorePreconditions : public testing::TestWithParam<PreconditionCase> {};

TEST_P(CBKeyValueStorePreconditions, AreReportedAndTheStoreCarriesOn) {
  CBKeyValueStore store;
  Log log;
  RecordingObserver observer{"observer", log};
  StderrCapture errors;
  GetParam().act(store, observer);
  EXPECT_EQ(errors.Reports(), GetParam().reports);
}

// A failed check is reported and the call goes on, so one mistake can be reported more than once.
// Ignoring an observer that is not hooked, for instance, is reported by the store and then by the
// observer.
INSTANTIATE_TEST_SUITE_P(
    Cases, CBKeyValueStorePreconditions,
    testing::Values(
        PreconditionCase{"ReadEmptyKey",
                         [](CBKeyValueStore& s, CBKeyValueObserver&) { EXPECT_FALSE(s.GetKeyValue("").IsValid()); },
                         {"theKeyName.IsNotEmpty()"}},
        PreconditionCase{"ReadAnyKeyPath",
                         [](CBKeyValueStore& s, CBKeyValueObserver&) {
                           // A single read, but the path passes the check twice on its way to the
                           // value.
                           EXPECT_FALSE(s.GetKeyPathValue("*").IsValid());
                         },
                         {"theKeyName != kKeyAnyValue", "theKeyName != kKeyAnyValue"}},
        PreconditionCase{"WriteAnyKeyStoresIt",
                         [](CBKeyValueStore& s, CBKeyValueObserver&) {
                           // The report does not stop the write: the 3 is stored under "*" and can
                           // be read back.
                           s.SetKeyValue("*", UInt32Value(3));
                           EXPECT_EQ(s.GetKeyValue("*"), UInt32Value(3));
                         },
                         {"theKeyName != kKeyAnyValue", "theKeyName != kKeyAnyValue"}},
        PreconditionCase{"HasEmptyKey",
                         [](CBKeyValueStore& s, CBKeyValueObserver&) { EXPECT_FALSE(s.HasKey("")); },
                         {"theKeyName.IsNotEmpty()", "theKeyName.IsNotEmpty()"}},
        PreconditionCase{"IsObservingWithoutObserver",
                         [](CBKeyValueStore& s, CBKeyValueObserver&) { EXPECT_FALSE(s.IsObserving("a", nullptr)); },
                         {"theObserver != NULL"}},
        PreconditionCase{"IgnoreAnObserverNotHooked",
                         [](CBKeyValueStore& s, CBKeyValueObserver& o) { s.IgnoreKeyPathValue("a", &o); },
                         {"IsObserving(theKeyPath, theObserver)", "AmObserving(theStore, theKeyPath)"}},
        PreconditionCase{"IgnoreWithoutObserver",
                         [](CBKeyValueStore& s, CBKeyValueObserver&) { s.IgnoreKeyPathValue("a", nullptr); },
                         {"theObserver != NULL", "IsObserving(theKeyPath, theObserver)"}},
        PreconditionCase{"ForcedInvalidValueHasNoKeyForDependents",
                         [](CBKeyValueStore& s, CBKeyValueObserver&) { s.SetKeyPathValue("a", CBValue(), true); },
                         {"HasKey(theKeyName)"}},
        PreconditionCase{"HookWithoutObserver",
                         [](CBKeyValueStore& s, CBKeyValueObserver&) { s.ObserveKeyPathValue("a", nullptr); },
                         {"theObserver != NULL"}}),
    [](const testing::TestParamInfo<PreconditionCase>& info) { return info.param.name; });

TEST(CBKeyValueStoreLog, LogsEachNotificationIndented) {
  CBKeyValueStore store;
  Log log;
  RecordingObserver observer{"observer", log};
  // Hooked before logging is on, so the captured lines start with the write.
  store.ObserveKeyPathValue("volume", &observer);
  const std::string storeText = store.GetDebugInfo().GetUTF8();
  const std::string observerText = observer.GetDebugInfo().GetUTF8();
  CBDebugObject::SetLogging(true);
  StderrCapture errors;
  store.AddDependentKey("volume", "loudness");
  store.SetKeyPathValue("volume", UInt32Value(1), false);
  store.IgnoreKeyPathValue("volume", &observer);
  CBDebugObject::SetLogging(false);
  // The dependent key gets its "changed" line even though nobody observes it, and declaring the
  // dependency logs nothing.
  EXPECT_EQ(errors.Lines(), (Log{"CB: changing " + storeText + ".volume", "CB: changed  " + storeText + ".volume",
                                 "CB: changed  " + storeText + ".loudness",
                                 "CB: Observer " + observerText + " stopped watching Key 'volume' in Store " +
                                     storeText}));
  EXPECT_EQ(CBDebugObject::GetIndent(), 0U);
}

}  // namespace
