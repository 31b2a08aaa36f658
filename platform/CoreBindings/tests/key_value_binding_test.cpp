/*
 * Checks bindings that join a key of one store to a key of another, so that a write to either
 * reaches its partner. A test binds the two keys, writes one with SetKeyPathValue, then compares
 * the values and the order in which observers were told. Bind leaves a record and a hook at both
 * ends, and unbinding or destroying either end has to remove both. Other tests make sure that
 * loops, failing transforms and objects destroyed during an update come to an orderly end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CBKeyValueBinding.h"
#include "cb_test_support.h"

namespace {

using cbtest::BooleanValue;
using cbtest::RecordingObserver;
using cbtest::StderrCapture;
using cbtest::StringValue;
using cbtest::UInt32Value;
using Log = std::vector<std::string>;

// A transform that tells how often it ran and whether it is gone.
class TestTransform : public CBValueTransform {
 public:
  using Function = CBValue (*)(const CBValue&);
  // destroyed may be left null when a test does not care when the transform goes.
  TestTransform(Function function, bool* destroyed = nullptr) : mFunction(function), mDestroyed(destroyed) {}
  CBValue TransformValue(const CBValue& value) const override {
    ++mCalls;
    return mFunction(value);
  }
  // Mutable because TransformValue is const and still has to count.
  mutable int mCalls = 0;

 private:
  // Private, so a transform ends through its last Release and cannot be put on the stack.
  ~TestTransform() override {
    if (mDestroyed != nullptr) *mDestroyed = true;
  }
  Function mFunction;
  bool* mDestroyed;
};

// Its own inverse, so a value that goes to the partner and back comes out the same.
CBValue Negate(const CBValue& value) { return BooleanValue(!value.GetBoolean()); }
// Not its own inverse: each trip adds one, so a pair bound with it can never agree.
CBValue Increment(const CBValue& value) { return UInt32Value(value.GetUInt32() + 1); }
// An invalid value is how a transform says that it failed.
CBValue Fail(const CBValue&) { return CBValue(); }

// Both observers write to one log, so a test sees how the calls of the two stores interleave. The
// stores are declared first and so outlive the observers hooked to them.
class CBKeyValueBindingTest : public testing::Test {
 protected:
  CBKeyValueBinding model;
  CBKeyValueBinding view;
  Log log;
  RecordingObserver modelObserver{"model", log};
  RecordingObserver viewObserver{"view", log};
};

TEST_F(CBKeyValueBindingTest, KeepsAPairOfKeysEqualBothWays) {
  ASSERT_EQ(view.Bind("value", &model, "volume", nullptr), noErr);
  model.ObserveKeyPathValue("volume", &modelObserver);
  view.ObserveKeyPathValue("value", &viewObserver);

  model.SetKeyPathValue("volume", UInt32Value(7), false);
  EXPECT_EQ(view.GetKeyValue("value"), UInt32Value(7));
  // The partner is written inside the first store's notification, so its two calls lie between the
  // model's "changing" and "changed". The same nesting appears the other way round below.
  EXPECT_EQ(log, (Log{"model changing volume", "view changing value", "view changed value",
                      "model changed volume"}));

  log.clear();
  view.SetKeyPathValue("value", UInt32Value(9), false);
  EXPECT_EQ(model.GetKeyValue("volume"), UInt32Value(9));
  EXPECT_EQ(log, (Log{"view changing value", "model changing volume", "model changed volume",
                      "view changed value"}));
}

TEST_F(CBKeyValueBindingTest, BindingTakesThePartnersValue) {
  model.SetKeyValue("volume", UInt32Value(3));
  // Both keys hold a value before the bind. The one on the partner's side wins, so 8 is replaced
  // by 3 and the model is not written.
  view.SetKeyValue("value", UInt32Value(8));
  ASSERT_EQ(view.Bind("value", &model, "volume", nullptr), noErr);
  EXPECT_EQ(view.GetKeyValue("value"), UInt32Value(3));
  EXPECT_EQ(model.GetKeyValue("volume"), UInt32Value(3));
  EXPECT_TRUE(view.IsBoundTo("value", &model));
  EXPECT_TRUE(model.IsBoundTo("volume", &view));
  EXPECT_TRUE(model.IsObserving("volume", &view));
  EXPECT_TRUE(view.IsObserving("value", &model));
}

TEST_F(CBKeyValueBindingTest, AppliesTheTransformEachWayAndHoldsAReferencePerRecord) {
  bool destroyed = false;
  auto* negate = new TestTransform(Negate, &destroyed);
  ASSERT_EQ(view.Bind("hidden", &model, "shown", negate), noErr);
  // One reference belongs to the creator and one to the record at each end.
  EXPECT_EQ(negate->GetRefCount(), 3U);
  // The creator lets go, leaving the two records as owners. Unbinding drops both, which is what
  // deletes the transform.
  negate->Release();

  model.SetKeyPathValue("shown", BooleanValue(true), false);
  EXPECT_EQ(view.GetKeyValue("hidden"), BooleanValue(false));
  view.SetKeyPathValue("hidden", BooleanValue(true), false);
  EXPECT_EQ(model.GetKeyValue("shown"), BooleanValue(false));

  EXPECT_EQ(view.Unbind("hidden", &model), noErr);
  EXPECT_TRUE(destroyed);
}

// The write of 1 gives the view 2, and the way back gives the model 3. There it has to stop,
// although 3 would call for 4 in the view.
TEST_F(CBKeyValueBindingTest, ATransformThatNeverSettlesEnds) {
  auto* increment = new TestTransform(Increment);
  ASSERT_EQ(view.Bind("value", &model, "count", increment), noErr);
  model.SetKeyPathValue("count", UInt32Value(1), false);
  EXPECT_EQ(view.GetKeyValue("value"), UInt32Value(2));
  EXPECT_EQ(model.GetKeyValue("count"), UInt32Value(3));
  // The steps from 1 to 2 and from 2 to 3 take two calls, so this bound leaves room for only one
  // more.
  EXPECT_LE(increment->mCalls, 3);
  increment->Release();
}

TEST_F(CBKeyValueBindingTest, AFailingTransformChangesNeitherKey) {
  auto* fail = new TestTransform(Fail);
  ASSERT_EQ(view.Bind("value", &model, "count", fail), noErr);
  // The records keep the transform alive from here on.
  fail->Release();
  view.SetKeyValue("value", UInt32Value(5));
  model.ObserveKeyPathValue("count", &modelObserver);
  view.ObserveKeyPathValue("value", &viewObserver);
  model.SetKeyPathValue("count", UInt32Value(1), false);
  EXPECT_EQ(view.GetKeyValue("value"), UInt32Value(5));
  EXPECT_EQ(model.GetKeyValue("count"), UInt32Value(1));
  // The model's own change goes through as usual. The view keeps its 5, and its observer is not
  // told of anything.
  EXPECT_EQ(log, (Log{"model changing count", "model changed count"}));
}

// Three bindings form a ring, so a change of "a" can reach "c" directly as well as through "b".
// The second arrival finds the value already there, and the observer of "c" hears one round.
TEST_F(CBKeyValueBindingTest, ACycleOfBindingsSettles) {
  CBKeyValueBinding third;
  ASSERT_EQ(view.Bind("a", &model, "b", nullptr), noErr);
  ASSERT_EQ(model.Bind("b", &third, "c", nullptr), noErr);
  ASSERT_EQ(third.Bind("c", &view, "a", nullptr), noErr);
  third.ObserveKeyPathValue("c", &viewObserver);
  view.SetKeyPathValue("a", StringValue("round"), false);
  EXPECT_EQ(model.GetKeyValue("b"), StringValue("round"));
  EXPECT_EQ(third.GetKeyValue("c"), StringValue("round"));
  EXPECT_EQ(log, (Log{"view changing c", "view changed c"}));
}

// The bind was made from the view but is undone from the model, with the two keys and partners
// swapped. Records and hooks must be gone at both ends.
TEST_F(CBKeyValueBindingTest, UnbindingFromEitherEndRemovesBothSides) {
  ASSERT_EQ(view.Bind("value", &model, "volume", nullptr), noErr);
  EXPECT_EQ(model.Unbind("volume", &view), noErr);
  EXPECT_FALSE(view.IsBoundTo("value", &model));
  EXPECT_FALSE(model.IsBoundTo("volume", &view));
  EXPECT_FALSE(model.IsObserving("volume", &view));
  EXPECT_FALSE(view.IsObserving("value", &model));
  model.SetKeyPathValue("volume", UInt32Value(4), false);
  EXPECT_FALSE(view.GetKeyValue("value").IsValid());
}

// One key may have several partners. A null partner stands for all of them, and once none is left
// the same call is a bad argument.
TEST_F(CBKeyValueBindingTest, UnbindWithoutPartnerRemovesEveryBindingOfTheKey) {
  CBKeyValueBinding other;
  ASSERT_EQ(view.Bind("value", &model, "volume", nullptr), noErr);
  ASSERT_EQ(view.Bind("value", &other, "level", nullptr), noErr);
  EXPECT_EQ(view.Unbind("value", nullptr), noErr);
  EXPECT_FALSE(model.IsBoundTo("volume", &view));
  EXPECT_FALSE(other.IsBoundTo("level", &view));
  EXPECT_EQ(view.Unbind("value", nullptr), paramErr);
}

TEST_F(CBKeyValueBindingTest, UnbindingAKeyNeverBoundIsABadArgument) {
  EXPECT_EQ(view.Unbind("value", &model), paramErr);
  StderrCapture errors;
  // An empty key is reported on stderr as well as refused.
  EXPECT_EQ(view.Unbind("", nullptr), paramErr);
  EXPECT_EQ(errors.Reports(), Log{"boundKey.IsNotEmpty()"});
}

TEST_F(CBKeyValueBindingTest, DestroyingABindingRemovesItsPartnersRecords) {
  auto doomed = std::make_unique<CBKeyValueBinding>();
  ASSERT_EQ(doomed->Bind("value", &model, "volume", nullptr), noErr);
  // Two keys of the same pair of objects may be bound side by side, so the destructor has more
  // than one record to remove from the model.
  ASSERT_EQ(doomed->Bind("title", &model, "name", nullptr), noErr);
  StderrCapture errors;
  doomed.reset();
  // No output means that the records and hooks were taken out without tripping a check on the way.
  EXPECT_TRUE(errors.Lines().empty());
  EXPECT_FALSE(model.IsBoundTo("volume", nullptr));
  // These writes would reach freed memory if the model still had a record or a hook for the
  // destroyed binding.
  model.SetKeyPathValue("volume", UInt32Value(1), false);
  model.SetKeyPathValue("name", StringValue("x"), false);
}

TEST_F(CBKeyValueBindingTest, ABindingDestroyedWhileUpdatingStopsCleanly) {
  auto doomed = std::make_unique<CBKeyValueBinding>();
  ASSERT_EQ(doomed->Bind("value", &model, "volume", nullptr), noErr);
  doomed->ObserveKeyPathValue("value", &viewObserver);
  // The view's binding goes while the model is still passing the new value to it. The rest of that
  // update has to be dropped, so no "changed" follows.
  viewObserver.mOnNextCall = [&] { doomed.reset(); };
  model.SetKeyPathValue("volume", UInt32Value(1), false);
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(log, Log{"view changing value"});
  // A second write shows that the model kept no link to the destroyed binding.
  model.SetKeyPathValue("volume", UInt32Value(2), false);
}

// Both records are in the same object here, so one Unbind has to remove the record of each key.
TEST_F(CBKeyValueBindingTest, KeysOfOneBindingCanBeBoundToEachOther) {
  ASSERT_EQ(view.Bind("low", &view, "high", nullptr), noErr);
  view.SetKeyPathValue("high", UInt32Value(5), false);
  EXPECT_EQ(view.GetKeyValue("low"), UInt32Value(5));
  EXPECT_EQ(view.Unbind("low", &view), noErr);
  EXPECT_FALSE(view.IsBoundTo("high", &view));
}

// Arguments that Bind must refuse. With toItself the view is its own partner, otherwise the model
// is.
struct RefusalCase {
  const char* name;
  const char* localKey;
  bool toItself;
  const char* otherKey;
};

class CBKeyValueBindingRefusal : public CBKeyValueBindingTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CBKeyValueBindingRefusal, IsABadArgument) {
  // Needed for the last two cases: a key can be bound only once to the same partner, and this
  // holds for the key at either end.
  ASSERT_EQ(view.Bind("value", &model, "volume", nullptr), noErr);
  const RefusalCase& c = GetParam();
  EXPECT_EQ(view.Bind(c.localKey, c.toItself ? &view : &model, c.otherKey, nullptr), paramErr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CBKeyValueBindingRefusal,
                         testing::Values(RefusalCase{"EmptyLocalKey", "", false, "x"},
                                         RefusalCase{"EmptyOtherKey", "x", false, ""},
                                         RefusalCase{"AnyKey", "*", false, "x"},
                                         RefusalCase{"OthersAnyKey", "x", false, "*"},
                                         RefusalCase{"KeyToItself", "x", true, "x"},
                                         RefusalCase{"LocalKeyBoundToThePartner", "value", false, "other"},
                                         RefusalCase{"OtherKeyBoundToThisBinding", "other", false, "volume"}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(CBKeyValueBindingTest, RefusesAMissingPartner) {
  EXPECT_EQ(view.Bind("value", nullptr, "volume", nullptr), paramErr);
}

TEST_F(CBKeyValueBindingTest, LogsUpdatesAndUnbinding) {
  ASSERT_EQ(view.Bind("value", &model, "volume", nullptr), noErr);
  // The texts contain addresses, so the expected lines are put together from them at run time.
  const std::string viewText = view.GetDebugInfo().GetUTF8();
  const std::string modelText = model.GetDebugInfo().GetUTF8();
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(viewText.rfind("[CBKeyValueBinding 0x", 0), 0U);
  EXPECT_EQ(viewText.back(), ']');

  // Switched on after the bind, so that just the update and the unbinding are captured. It is
  // switched off again by hand because the fixture does not reset it.
  CBDebugObject::SetLogging(true);
  StderrCapture errors;
  model.SetKeyPathValue("volume", UInt32Value(2), false);
  view.Unbind("value", &model);
  CBDebugObject::SetLogging(false);
  // The last "Updating" line has no "changing" line under it: the model already holds 2, and that
  // is where the round trip ends. Unbinding then logs one record and one hook for each end.
  EXPECT_EQ(errors.Lines(),
            (Log{"CB: changing " + modelText + ".volume",
                 "CB: changed  " + modelText + ".volume",
                 "CB:     Updating " + viewText + ".value",
                 "CB:         changing " + viewText + ".value",
                 "CB:         changed  " + viewText + ".value",
                 "CB:             Updating " + modelText + ".volume",
                 "CB: Unbinding " + viewText + ".value from " + modelText + ".volume",
                 "CB: Observer " + viewText + " stopped watching Key 'volume' in Store " + modelText,
                 "CB:     Unbinding " + modelText + ".volume from " + viewText + ".value",
                 "CB:     Observer " + modelText + " stopped watching Key 'value' in Store " + viewText}));
  // Each step that raised the indent has to lower it again.
  EXPECT_EQ(CBDebugObject::GetIndent(), 0U);
}

}  // namespace
