// The transposition table: sizing, store and probe, replacement and mate
// scores.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <random>
#include <vector>
#include <fstream>

#include "board_test_util.h"
#include "movegen.h"

using namespace board_test;

namespace {

void PrintFatal(const char* text) { std::fprintf(stderr, "%s\n", text); }

// Limits the address space to what the process holds now plus some room,
// so that a larger allocation fails.
void LimitAddressSpace(long long room) {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  statm >> pages;
  const long long limit = pages * 4096 + room;
  rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
  setrlimit(RLIMIT_AS, &rl);
}

TEST(TransTable, SizeBelowTheMinimumIsFatal) {
  EnsureKeys();
  EXPECT_EXIT(
      {
        SetOutErrorHandler(PrintFatal);
        TransInit(4095);
      },
      ::testing::ExitedWithCode(1), "TransInit: size too small");
}

TEST(TransTable, MemoryThatCannotBeHadIsFatal) {
  EnsureKeys();
  EXPECT_EXIT(
      {
        SetOutErrorHandler(PrintFatal);
        LimitAddressSpace(256LL << 20);
        TransInit(48LL * 8 * (1LL << 31));  // a bit vector of more than 256 MB
      },
      ::testing::ExitedWithCode(1), "TransInit: out of mem \\(1\\)");
  EXPECT_EXIT(
      {
        SetOutErrorHandler(PrintFatal);
        LimitAddressSpace(256LL << 20);
        TransInit(1LL << 30);  // a bit vector of 3 MB, rows of 1 GB
      },
      ::testing::ExitedWithCode(1), "TransInit: out of mem \\(2\\)");
}

TEST(TransTable, RowsArePrimeAndTheTextDescribesThem) {
  EnsureKeys();
  const char* text = TransInit(4800);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(XransRows, 97);  // 100 rows lowered to the prime 97
  const std::string status = text;
  EXPECT_EQ(status.substr(0, 18), "TT =     97 x 4 @ ");
  // 13 bit-vector bytes, 97 * 48 = 4656 table bytes, 4.5k, 0.00M.
  EXPECT_EQ(status.substr(status.size() - 34), "     13 +     4656     4.5k  0.00M");
  TransInit(4096);
  EXPECT_EQ(XransRows, 83);  // 85 = 5 * 17, 84 even
  TransInit(1 << 20);
}

// The row is the index word modulo the row count, for row counts from the
// smallest table up and index words over their whole range.
TEST(TransTable, RowIsTheIndexWordModuloTheRowCount) {
  EnsureKeys();
  std::mt19937 random(7);
  for (int64_t bytes : {int64_t{4096}, int64_t{4800}, int64_t{1} << 20, int64_t{1} << 28}) {
    TransInit(bytes);
    posi p{};
    for (int i = 0; i < 20000; ++i) {
      p.hash_lo = i < 4 ? std::array<uint32_t, 4>{0u, 1u, 0xFFFFFFFEu, 0xFFFFFFFFu}[i] : random();
      p.eps = static_cast<uint8_t>(random());
      p.flg = static_cast<uint8_t>(random());
      const uint32_t word = (StateWord(&p) & 0x1FFF00u) ^ p.hash_lo;
      ASSERT_EQ(TransRowOf(&p), static_cast<int64_t>(word % static_cast<uint64_t>(XransRows)))
          << "rows " << XransRows << " word " << word;
    }
  }
  TransInit(1 << 20);
}

class TransProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureKeys();
    TransInit(1 << 16);
    TransClear();
    SpineFromFen(kKiwipeteFen);
  }

  static TransProbe Probe(int ply, int depth, int alpha, int beta) {
    TransProbe probe{};
    probe.ply = ply;
    probe.depth = depth;
    probe.alpha = alpha;
    probe.beta = beta;
    return probe;
  }

  static TransSlot* Slots(int ply) { return TransTable[TransRowOf(&Spine.pos[ply])].slot; }
};

// The row foreseen before a move is the row of the position it makes, for
// every ordinary move of a position with captures, castling rights that
// king and rook moves take away, and pawn steps that open no en-passant
// square; special moves foresee none.
TEST_F(TransProbeTest, ChildRowIsForeseenBeforeTheMove) {
  const int n = GenLegal(&Spine.pos[0]);
  const std::vector<uint32_t> moves(GenOutput, GenOutput + n);
  int ordinary = 0;
  for (uint32_t move : moves) {
    const int64_t foreseen = TransRowOfChild(&Spine.pos[0], move);
    DoMove(move, 0);
    if (move & kMoveSpecialMask) {
      EXPECT_EQ(foreseen, -1) << CccSMoveXboard(move);
      continue;
    }
    if (Spine.pos[1].eps != 0) continue;  // a double step beside an enemy pawn: not foreseen
    EXPECT_EQ(foreseen, TransRowOf(&Spine.pos[1])) << CccSMoveXboard(move);
    ++ordinary;
  }
  EXPECT_GT(ordinary, 40);
}

TEST_F(TransProbeTest, StoredBoundsSettleOnlyTheirSide) {
  TransProbe store = Probe(0, 5, -100, 100);
  store.searched = 1;
  store.hash_move = CccMakeMove(35, 45);
  XransStore(&store, 50);  // exact: both bounds

  TransProbe probe = Probe(0, 5, -100, 100);
  EXPECT_EQ(XransFetch(&probe), kNoValue);  // inside the window
  EXPECT_EQ(probe.hash_move, CccMakeMove(35, 45));
  EXPECT_EQ(probe.stored_depth, 5);
  probe = Probe(0, 5, -100, 40);
  EXPECT_EQ(XransFetch(&probe), 50);  // lower bound at or above beta
  probe = Probe(0, 5, 60, 100);
  EXPECT_EQ(XransFetch(&probe), 50);  // upper bound at or below alpha
  probe = Probe(0, 7, -100, 40);
  EXPECT_EQ(XransFetch(&probe), kNoValue);  // stored too shallow
  probe = Probe(0, 5, -100, 40);
  probe.budget = 1;
  EXPECT_EQ(XransFetch(&probe), kNoValue);  // a larger budget asks for one ply more
}

TEST_F(TransProbeTest, FlagsTravelWithTheEntry) {
  TransProbe store = Probe(0, 3, 0, 10);
  store.budget = 5;
  store.probe_flag = 1;
  store.hash_move = CccMakeMove(25, 35) | kMoveThreatMark | 0x10000;
  XransStore(&store, -20);  // below alpha: an upper bound
  const TransSlot& slot = Slots(0)[2];
  EXPECT_EQ(slot.flags, 5 | kTransProbed | kTransThreat | kTransUpper);
  EXPECT_EQ(slot.depth, 3);
  EXPECT_EQ(slot.score, -20);
  TransProbe probe = Probe(0, 3, 0, 10);
  EXPECT_EQ(XransFetch(&probe), -20);
  EXPECT_EQ(probe.hash_move, CccMakeMove(25, 35) | kMoveThreatMark);
  EXPECT_EQ(probe.probe_flag, 1);
  EXPECT_EQ(probe.stored_depth, -99);  // the move loop did not run
}

TEST_F(TransProbeTest, SameSizeKeepsTheTable) {
  TransProbe store = Probe(0, 4, 0, 10);
  XransStore(&store, 30);
  EXPECT_EQ(TransInit(1 << 16), nullptr);
  TransProbe probe = Probe(0, 4, 0, 10);
  EXPECT_EQ(XransFetch(&probe), 30);
  TransClear();
  EXPECT_EQ(XransFetch(&probe), kNoValue);
}

TEST_F(TransProbeTest, SidesRightsAndEnPassantEnterTheRowNotTheLock) {
  const posi base = Spine.pos[0];
  posi other = base;
  other.flg ^= kFlgWhiteToMove;
  EXPECT_NE(TransRowOf(&other), TransRowOf(&base));
  other = base;
  other.flg &= static_cast<uint8_t>(~kFlgBlackLong);
  EXPECT_NE(TransRowOf(&other), TransRowOf(&base));
  other = base;
  other.eps = 43;
  EXPECT_NE(TransRowOf(&other), TransRowOf(&base));
  other = base;
  other.nonpx = 17;  // the fifty-move count and the check do not enter
  other.chk = 2;
  EXPECT_EQ(TransRowOf(&other), TransRowOf(&base));
}

// Stores entries of different positions into one row (the lock is the high
// key word) and follows the slots.
TEST_F(TransProbeTest, ReplacementKeepsTheDeepestEntries) {
  auto store = [](uint32_t lock, int remaining) {
    Spine.pos[0].hash_hi = lock;
    TransProbe probe = Probe(0, remaining, 0, 10);
    XransStore(&probe, 5);
  };
  auto locks = [this] {
    std::vector<uint32_t> l;
    for (int i = 0; i < 4; ++i) l.push_back(Slots(0)[i].lock);
    return l;
  };
  store(0xA, 3);  // empty row: equal depths take the highest slot, 2
  EXPECT_EQ(locks(), (std::vector<uint32_t>{0, 0, 0xA, 0}));
  store(0xB, 5);  // slot 1
  store(0xC, 4);  // slot 0
  EXPECT_EQ(locks(), (std::vector<uint32_t>{0xC, 0xB, 0xA, 0}));
  store(0xD, 2);  // shallower than the shallowest depth slot: slot 3
  EXPECT_EQ(locks(), (std::vector<uint32_t>{0xC, 0xB, 0xA, 0xD}));
  store(0xE, 6);  // replaces A (depth 3), which moves to slot 3
  EXPECT_EQ(locks(), (std::vector<uint32_t>{0xC, 0xB, 0xE, 0xA}));
  EXPECT_EQ(Slots(0)[3].depth, 3);
  store(0xB, 3);  // B again, shallower than its slot: into slot 3
  EXPECT_EQ(locks(), (std::vector<uint32_t>{0xC, 0xB, 0xE, 0xB}));
  EXPECT_EQ(Slots(0)[1].depth, 5);
  store(0xC, 9);  // C again, deeper: overwrites its own slot
  EXPECT_EQ(locks(), (std::vector<uint32_t>{0xC, 0xB, 0xE, 0xB}));
  EXPECT_EQ(Slots(0)[0].depth, 9);
}

TEST_F(TransProbeTest, ProbeLooksAtTheAlwaysSlotFirst) {
  Spine.pos[0].hash_hi = 0x77;
  TransProbe store = Probe(0, 6, 0, 10);
  store.searched = 1;
  store.hash_move = CccMakeMove(12, 22);
  XransStore(&store, 40);  // slot 2, depth 6
  store = Probe(0, 2, 0, 10);
  store.searched = 1;
  store.hash_move = CccMakeMove(13, 23);
  XransStore(&store, 40);  // same lock, shallower: slot 3, depth 2
  TransProbe probe = Probe(0, 4, 0, 10);
  EXPECT_EQ(XransFetch(&probe), 40);  // slot 3 too shallow, slot 2 settles
  EXPECT_EQ(probe.hash_move, CccMakeMove(12, 22));
  EXPECT_EQ(probe.stored_depth, 6);
  probe = Probe(0, 2, 0, 10);
  EXPECT_EQ(XransFetch(&probe), 40);  // slot 3 settles at once
  EXPECT_EQ(probe.hash_move, CccMakeMove(13, 23));
  EXPECT_EQ(probe.stored_depth, 2);
}

// A mate seven plies ahead of the storing node at ply 3 is returned at ply 5
// as a mate seven plies ahead of the probing node: 16000 - 4 * 12.
TEST_F(TransProbeTest, MateScoresKeepTheirDistanceFromTheNode) {
  Spine.pos[3] = Spine.pos[0];
  Spine.pos[5] = Spine.pos[0];
  TransProbe store = Probe(3, 5, 0, 100);
  XransStore(&store, 16000 - 4 * (3 + 7));
  EXPECT_EQ(Slots(3)[2].score, 16000 - 4 * 7);
  TransProbe probe = Probe(5, 12, 0, 15000);
  EXPECT_EQ(XransFetch(&probe), 16000 - 4 * 12);
  EXPECT_EQ(Slots(5)[2].depth, 7);  // raised to the depth it settled

  TransClear();
  store = Probe(3, 5, -100, 0);
  XransStore(&store, -16000 + 4 * (3 + 7));
  EXPECT_EQ(Slots(3)[2].score, -16000 + 4 * 7);
  probe = Probe(5, 6, -15000, 0);
  EXPECT_EQ(XransFetch(&probe), -16000 + 4 * 12);
  EXPECT_EQ(Slots(5)[2].depth, 2);  // deep enough already: kept
}

}  // namespace
