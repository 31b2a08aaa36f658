// The evaluation cache: a position evaluated again gives exactly the terms,
// score and bounds of its first evaluation, and nothing survives a change
// of the planner tables or a different key.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "eval_cache.h"
#include "eval_test_util.h"
#include "movegen.h"

using namespace eval_test;

namespace {

constexpr const char* kMiddlegame = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -";

struct Evaluation {
  int32_t score;
  EvalBounds bounds;
  std::array<int32_t, kEdatTerms> terms;
  int32_t vposn;
  int32_t vpass;
  bool operator==(const Evaluation& other) const {
    return score == other.score && bounds.lower == other.bounds.lower && bounds.upper == other.bounds.upper &&
           terms == other.terms && vposn == other.vposn && vpass == other.vpass;
  }
};

Evaluation Evaluate(posi* p) {
  Evaluation e{};
  e.score = EvalFull(p, &e.bounds);
  std::memcpy(e.terms.data(), Edat, sizeof Edat);
  e.vposn = p->vposn;
  e.vpass = p->vpass;
  return e;
}

// Whether the cache holds the position's terms.
bool Cached(const posi* p) {
  EvalCacheKey key;
  int32_t terms[kCachedTerms];
  return EvalCacheKeyOf(p, &key) && EvalCacheFind(key, terms);
}

class EvalCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { EvalCacheInit(1 << 20); }
  void TearDown() override { EvalCacheInit(0); }  // no cache for the tests that follow
};

// Every child of the root, evaluated with an empty cache and again from
// the cache, in another order so that the term record in between differs.
TEST_F(EvalCacheTest, HitGivesTheTermsOfAFreshEvaluation) {
  posi* root = Root(kMiddlegame);
  const int n = GenLegal(root);
  std::vector<uint32_t> moves(GenOutput, GenOutput + n);
  std::vector<Evaluation> fresh;
  for (uint32_t move : moves) {
    DoMove(move, 0);
    ASSERT_FALSE(Cached(&Spine.pos[1]));
    fresh.push_back(Evaluate(&Spine.pos[1]));
  }
  for (int i = n - 1; i >= 0; --i) {
    DoMove(moves[i], 0);
    ASSERT_TRUE(Cached(&Spine.pos[1]));
    EXPECT_TRUE(Evaluate(&Spine.pos[1]) == fresh[i]) << CccSMoveXboard(moves[i]);
  }
}

// The fifty-move scaling comes after the cached terms: a hit at another
// count scales as a fresh evaluation does.
TEST_F(EvalCacheTest, FiftyMoveCountIsAppliedOnAHit) {
  posi* p = Root(kMiddlegame);
  Evaluate(p);
  p->nonpx = 60;
  const Evaluation cached = Evaluate(p);
  EvalCacheInit(1 << 20);
  EXPECT_TRUE(Evaluate(p) == cached);
}

TEST_F(EvalCacheTest, PlannerChangeAndOtherKeysMiss) {
  posi* p = Root(kMiddlegame);
  Evaluate(p);
  ASSERT_TRUE(Cached(p));
  posi other = *p;
  other.flg ^= kFlgWhiteToMove;
  EXPECT_FALSE(Cached(&other));
  other = *p;
  other.flg &= static_cast<uint8_t>(~kFlgWhiteShort);
  EXPECT_FALSE(Cached(&other));
  other = *p;
  std::swap(other.lists[kListStart[kIdxWP]], other.lists[kListStart[kIdxWP] + 1]);  // same pieces, other order
  EXPECT_FALSE(Cached(&other));

  // The planner run again (as at the start of every search): a new generation.
  p = Root(kMiddlegame);
  EXPECT_FALSE(Cached(p));
}

// Terms are kept in 16 bits: a position with a term beyond them is not
// kept, and terms at the edges of the range come back exactly.
TEST_F(EvalCacheTest, TermBeyondSixteenBitsIsNotKept) {
  posi* p = Root(kMiddlegame);
  EvalCacheKey key;
  ASSERT_TRUE(EvalCacheKeyOf(p, &key));
  int32_t terms[kCachedTerms] = {};
  for (int32_t beyond : {32768, -32769, 1 << 20}) {
    terms[kCachedTerms - 1] = beyond;
    EvalCacheStore(key, terms);
    EXPECT_FALSE(Cached(p)) << beyond;
  }
  for (int i = 0; i < kCachedTerms; ++i) terms[i] = i % 2 ? 32767 - i : -32768 + i;
  EvalCacheStore(key, terms);
  int32_t found[kCachedTerms] = {};
  ASSERT_TRUE(EvalCacheFind(key, found));
  for (int i = 0; i < kCachedTerms; ++i) EXPECT_EQ(found[i], terms[i]) << i;
}

// A position with a third piece of a kind (after promotions) has no key:
// it is evaluated afresh every time, with the same result.
TEST_F(EvalCacheTest, ThirdPieceOfAKindIsNotCached) {
  posi* p = Root("k7/8/8/8/8/8/8/NNN1K3 w - -");
  const Evaluation first = Evaluate(p);
  EXPECT_FALSE(Cached(p));
  EXPECT_TRUE(Evaluate(p) == first);
}

}  // namespace
