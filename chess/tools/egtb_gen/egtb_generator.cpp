/*
 * Computes, for each position of a material, in how many moves white mates, working backwards from
 * the mates. Generate first makes the tables a capture or promotion can lead to, then GenerateOne
 * runs an Analysis that reads them through exitValue. The Analysis seeds both sides, then passes
 * results between white and black in rising mate length through buckets of indices. ProberTable
 * rearranges the values into the prober's layout; they are written if a folder is set and kept in
 * tables_ for later materials.
 */
#include "egtb_generator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "egtb_board.h"
#include "egtb_index.h"
#include "jar_archive.h"

namespace {

// Also the value of a position where white has no forced mate: it is never overwritten and goes
// into the table as it stands, so it has to equal kEgtbNoWin.
constexpr uint8_t kUnknown = 255;
constexpr uint8_t kInvalid = 1;
constexpr uint8_t kFinal = 2;
constexpr int kLongestMate = 254;
// What a table holds for an index that names no position.
constexpr uint8_t kNoPosition = kEgtbNoWin;

// Carries an error out of the move callbacks, which have no way to return one; GenerateOne catches
// it and keeps its text in error_.
struct GenerationFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The men of a material as the probe record writes them ("KQkr").
std::string Letters(const GenMaterial& material) {
  std::string letters;
  for (int i = 0; i < material.count; ++i) letters += material.men[i].letter;
  return letters;
}

// The materials a capture or a promotion of one man leads to, where white
// still has a man besides its king.
std::vector<std::pair<std::string, std::string>> Successors(const std::string& white, const std::string& black) {
  // A capture that also promotes needs no entry of its own: KPKR leads to KQKR, which leads to
  // KQK. Duplicates can occur, as when either queen of KQQK is taken; Generate finds the table
  // ready the second time.
  std::vector<std::pair<std::string, std::string>> next;
  for (size_t i = 0; i < white.size(); ++i) {
    next.emplace_back(white.substr(0, i) + white.substr(i + 1), black);
    if (white[i] == 'P')
      for (char p : std::string("QRBN")) next.emplace_back(white.substr(0, i) + p + white.substr(i + 1), black);
  }
  for (size_t i = 0; i < black.size(); ++i) {
    next.emplace_back(white, black.substr(0, i) + black.substr(i + 1));
    if (black[i] == 'P')
      for (char p : std::string("QRBN")) next.emplace_back(white, black.substr(0, i) + p + black.substr(i + 1));
  }
  std::vector<std::pair<std::string, std::string>> kept;
  for (auto& [w, b] : next) {
    // Without a man besides its king white cannot win, and exitValue answers for such positions
    // without a table.
    if (w.empty()) continue;
    // Sorts again, since a promotion can break the order: "RP" turns into "RQ" and is kept as
    // "QR".
    const GenMaterial m = GenMaterial::Of(w, b);
    kept.emplace_back(m.white, m.black);
  }
  return kept;
}

// The retrograde analysis of one material.
class Analysis {
 public:
  // The material is held by reference, here and in board_, so it must outlive the analysis.
  Analysis(const GenMaterial& material, std::function<int(const GenExit&)> exitValue)
      : material_(material), board_(material), exitValue_(std::move(exitValue)) {
    for (int side = 0; side < 2; ++side) {
      value_[side].assign(material.positions, kUnknown);
      state_[side].assign(material.positions, 0);
    }
    remaining_.assign(material.positions, 0);
    worstExit_.assign(material.positions, 0);
    for (auto& done : done_) done.assign(material.positions / 64 + 1, 0);
  }

  // ResolveWhite(m) may put black positions into bucket m itself, so it must come before
  // PropagateBlack(m). PropagateBlack(m) in turn fills white's bucket m + 1 for the next round.
  // Round 0 has just the black side, where the checkmates are.
  void Run() {
    StartWhite();
    StartBlack();
    for (int m = 0; m <= kLongestMate; ++m) {
      if (m > 0) ResolveWhite(m);
      PropagateBlack(m);
    }
  }

  // The value of a position, or 255 for a position that cannot occur.
  uint8_t Value(bool whiteToMove, uint32_t index) const {
    return state_[whiteToMove][index] & kInvalid ? kNoPosition : value_[whiteToMove][index];
  }

 private:
  // A position whose value is settled (or that cannot occur), kept as a bit
  // so that the parents' checks mostly stay in the cache.
  bool Done(bool whiteToMove, uint32_t index) const { return (done_[whiteToMove][index >> 6] >> (index & 63)) & 1; }
  // Sets the state and its bit together, since Done reads the bit alone. A settled position is not
  // reopened.
  void Settle(bool whiteToMove, uint32_t index, uint8_t state) {
    state_[whiteToMove][index] = state;
    done_[whiteToMove][index >> 6] |= uint64_t{1} << (index & 63);
  }

  void Push(std::vector<uint32_t>* buckets, int value, uint32_t index) {
    if (value > kLongestMate) throw GenerationFailure(material_.Name() + ": mate beyond 254 moves");
    buckets[value].push_back(index);
  }

  // Seeds white with wins by capture or promotion. These stay unsettled, because a move inside the
  // table may still prove faster.
  void StartWhite() {
    std::vector<uint8_t>& value = value_[1];
    GenPosition position;
    for (uint32_t i = 0; i < material_.positions; ++i) {
      if (!board_.Decode(i, true, &position)) {
        // Settling impossible positions makes Done skip them when ForEachPredecessor offers them
        // as parents.
        Settle(true, i, kInvalid);
        continue;
      }
      int best = kUnknown;
      board_.ForEachMove<true>(position, [](const GenPosition&) {}, [&](const GenExit& exit) {
        const int v = exitValue_(exit);
        // Counts white's own move: an exit to a position lost for black in 3 gives 4.
        if (v != kEgtbNoWin) best = std::min(best, v + 1);
      });
      if (best != kUnknown) {
        value[i] = static_cast<uint8_t>(std::min(best, 255));
        Push(whiteBuckets_, best, i);
      }
    }
  }

  // Sorts black positions into those decided at once and those that must wait for their moves
  // inside the table to be resolved.
  void StartBlack() {
    std::vector<uint8_t>& value = value_[0];
    GenPosition position;
    for (uint32_t j = 0; j < material_.positions; ++j) {
      if (!board_.Decode(j, false, &position)) {
        Settle(false, j, kInvalid);
        continue;
      }
      int inTable = 0, exits = 0, worst = 0;
      bool escapes = false;
      board_.ForEachMove(position, [&](const GenPosition&) { ++inTable; }, [&](const GenExit& exit) {
        ++exits;
        const int v = exitValue_(exit);
        if (v == kEgtbNoWin) escapes = true;
        else worst = std::max(worst, v);
      });
      // No legal move: checkmate gets 0 and starts the whole analysis, while stalemate is settled
      // with its value left at kUnknown.
      if (inTable + exits == 0) {
        Settle(false, j, kFinal);
        if (board_.SideToMoveInCheck(position)) {
          value[j] = 0;
          blackBuckets_[0].push_back(j);
        }
      } else if (escapes) {
        // One exit that white does not win is enough for black, so the value stays kUnknown.
        Settle(false, j, kFinal);
      } else if (inTable == 0) {
        Settle(false, j, kFinal);
        // Each move is an exit that loses, so black picks the one that holds out longest.
        value[j] = static_cast<uint8_t>(worst);
        Push(blackBuckets_, worst, j);
      } else {
        // The count must match, move for move, the visits ForEachPredecessor later makes to this
        // position, or it would reach zero too early or never. It fits a byte: with a man given to
        // white, black has at most king and queen, 8 + 27 = 35 moves.
        remaining_[j] = static_cast<uint8_t>(inTable);
        worstExit_[j] = static_cast<uint8_t>(worst);
      }
    }
  }

  // White positions whose best move mates in m: each black position that
  // has now lost its last move that is not a white win gets its value.
  void ResolveWhite(int m) {
    std::vector<uint32_t> bucket;
    // The swap hands the bucket's storage to a local, so it is freed on return.
    bucket.swap(whiteBuckets_[m]);
    // In index order, neighbouring positions share the cache lines their
    // parents live in.
    std::sort(bucket.begin(), bucket.end());
    // In index order, neighbouring positions share the cache lines their
    // parents live in.
    std::sort(bucket.begin(), bucket.end());
    GenPosition position;
    for (uint32_t i : bucket) {
      // A position can wait in two buckets: put in 6 by a capture, then in 4 by a faster move. It
      // is settled at 4, and the entry in 6 is skipped here.
      if (Done(true, i)) continue;
      Settle(true, i, kFinal);
      value_[1][i] = static_cast<uint8_t>(m);
      board_.Decode(i, true, &position);
      board_.ForEachPredecessor(position, [&](const GenPosition& parent) {
        const uint32_t j = board_.Encode(parent);
        // Done must be tested first: positions settled at the start have a count of 0, and taking
        // one from it would wrap to 255.
        if (Done(false, j) || --remaining_[j] > 0) return;
        // Rounds go upwards, so the last move resolved is the longest inside the table, but an
        // exit may be longer still. With m = 5, a worst exit of 9 gives 9 and one of 2 gives 5.
        const int v = std::max(m, static_cast<int>(worstExit_[j]));
        Settle(false, j, kFinal);
        value_[0][j] = static_cast<uint8_t>(v);
        Push(blackBuckets_, v, j);
      });
    }
  }

  // Black positions lost in m: white positions with a move into one of them
  // mate in m + 1 at the latest.
  void PropagateBlack(int m) {
    std::vector<uint32_t> bucket;
    bucket.swap(blackBuckets_[m]);
    std::sort(bucket.begin(), bucket.end());
    std::sort(bucket.begin(), bucket.end());
    GenPosition position;
    for (uint32_t j : bucket) {
      board_.Decode(j, false, &position);
      board_.ForEachPredecessor(position, [&](const GenPosition& parent) {
        const uint32_t i = board_.Encode(parent);
        // Lets through just parents that get faster: with m = 3, values 255 and 7 become 4, while
        // 4 stays, so a second move of the same length adds no duplicate entry.
        if (Done(true, i) || value_[1][i] <= m + 1) return;
        value_[1][i] = static_cast<uint8_t>(std::min(m + 1, 255));
        Push(whiteBuckets_, m + 1, i);
      });
    }
  }

  const GenMaterial& material_;
  GenBoard board_;
  std::function<int(const GenExit&)> exitValue_;
  std::vector<uint8_t> value_[2];  // [white to move]
  // 0 while open, then kInvalid or kFinal.
  std::vector<uint8_t> state_[2];
  std::vector<uint8_t> remaining_;  // black to move: moves not yet known to lose
  std::vector<uint8_t> worstExit_;  // black to move: the longest mate among its captures and promotions
  std::vector<uint64_t> done_[2];
  // Indexed by mate length. An entry may be out of date, so ResolveWhite checks it again.
  std::vector<uint32_t> whiteBuckets_[kLongestMate + 2];
  std::vector<uint32_t> blackBuckets_[kLongestMate + 2];
};

// The prober's table of one side to move, from the full analysis.
std::vector<uint8_t> ProberTable(const GenMaterial& material, const Analysis& analysis, bool whiteToMove) {
  const int n = material.count;
  const bool pawns = material.HasPawns();
  // The number of placements of the men after the first, 4096 for three men.
  const uint32_t rest = uint32_t{1} << (6 * (n - 1));
  std::vector<uint8_t> table(static_cast<size_t>(EgtbFirstValues(pawns)) * rest);
  // Table order: the side to move's king and men, then the other side's.
  int labelOf[kGenMaxMen];
  const int blackCount = n - material.whiteCount;
  for (int k = 0; k < n; ++k) {
    // Maps a place in the table to a man of the material. For KQKR with black to move it is 2, 3,
    // 0, 1: black's king and rook, then white's king and queen.
    labelOf[k] = whiteToMove ? k : (k < blackCount ? material.whiteCount + k : k - blackCount);
  }
  for (uint32_t t = 0; t < table.size(); ++t) {
    int digits[kGenMaxMen];
    // The leading digit is not a plain square: EgtbFirstSquare translates it. With three men the
    // others are (t >> 6) & 63 and t & 63.
    digits[labelOf[0]] = EgtbFirstSquare(static_cast<int>(t / rest), pawns);
    for (int k = 1; k < n; ++k) digits[labelOf[k]] = static_cast<int>((t >> (6 * (n - 1 - k))) & 63);
    uint32_t full = 0;
    // Must build the index exactly as GenBoard::Encode does, with the first man as the highest
    // digit.
    for (int label = 0; label < n; ++label) full = full * 64 + static_cast<uint32_t>(digits[label]);
    table[t] = analysis.Value(whiteToMove, full);
  }
  return table;
}

}  // namespace

// Gives 5 materials for three men and 15 + 25 more for four, 45 in all; below three the list is
// empty. White has at least one man besides its king in each.
std::vector<std::pair<std::string, std::string>> EgtbMaterialsUpTo(int men) {
  const std::string kinds = "QRBNP";
  std::vector<std::pair<std::string, std::string>> materials;
  if (men >= 3)
    for (char w : kinds) materials.emplace_back(std::string(1, w), "");
  if (men >= 4) {
    for (size_t a = 0; a < kinds.size(); ++a)
      for (size_t b = a; b < kinds.size(); ++b) materials.emplace_back(std::string{kinds[a], kinds[b]}, "");
    for (char w : kinds)
      for (char b : kinds) materials.emplace_back(std::string(1, w), std::string(1, b));
  }
  // Pawnless materials first, so that promotions find their tables.
  std::stable_sort(materials.begin(), materials.end(), [](const auto& x, const auto& y) {
    const bool xp = (x.first + x.second).find('P') != std::string::npos;
    const bool yp = (y.first + y.second).find('P') != std::string::npos;
    return !xp && yp;
  });
  return materials;
}

// Null while the table has not been made.
const std::vector<uint8_t>* EgtbGenerator::Table(uint32_t code) const {
  const auto found = tables_.find(code);
  return found == tables_.end() ? nullptr : &found->second;
}

bool EgtbGenerator::Generate(const std::string& white, const std::string& black) {
  const GenMaterial material = GenMaterial::Of(Upper(white), Upper(black));
  if (material.white.empty() || material.count > kGenMaxMen) {
    error_ = "no table for " + material.Name();
    return false;
  }
  if (Table(EgtbMaterialCode(Letters(material).c_str(), true))) return true;
  // The recursion ends because each successor has a man less or a pawn less.
  for (const auto& [w, b] : Successors(material.white, material.black))
    if (!Generate(w, b)) return false;
  return GenerateOne(material.white, material.black);
}

bool EgtbGenerator::GenerateOne(const std::string& white, const std::string& black) {
  const GenMaterial material = GenMaterial::Of(white, black);
  const std::string letters = Letters(material);
  const auto started = std::chrono::steady_clock::now();

  // Looks up the value of a position outside this material, the way a prober would: order the men,
  // mirror them, then compute the index.
  auto exitValue = [this](const GenExit& exit) -> int {
    tag_endgame_io io{};
    int n = 0;
    for (; exit.letters[n]; ++n) {
      io.pieces[n] = exit.letters[n];
      io.squares[n] = exit.squares[n];
    }
    io.whiteToMove = exit.whiteToMove ? 1 : 0;
    io.material = EgtbMaterialCode(io.pieces, exit.whiteToMove);
    // Must come before the lookup: Successors drops these materials, so they have no table and
    // would count as a failure.
    if (!(io.material & kEgtbWhiteMask)) return kEgtbNoWin;
    const std::vector<uint8_t>* table = Table(io.material);
    if (!table) throw GenerationFailure("missing table for a capture or promotion");
    EgtbPlacement placement = EgtbOrderPieces(io);
    EgioMirrorPceSqr(placement);
    const char* fault = nullptr;
    const double index = EgtbIndexOf(placement, &fault);
    // A negative index means the placement was refused, and fault carries the reason.
    if (index < 0) throw GenerationFailure(fault);
    return (*table)[static_cast<size_t>(index)];
  };

  try {
    Analysis analysis(material, exitValue);
    analysis.Run();
    for (const bool whiteToMove : {true, false}) {
      const uint32_t code = EgtbMaterialCode(letters.c_str(), whiteToMove);
      std::vector<uint8_t> table = ProberTable(material, analysis, whiteToMove);
      // An empty folder keeps the tables in memory. Writing comes first because the next line
      // moves the table away.
      if (!options_.folder.empty() && !Write(code, table)) return false;
      tables_[code] = std::move(table);
    }
  } catch (const GenerationFailure& failure) {
    error_ = failure.what();
    return false;
  }
  if (options_.log) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[128];
    std::snprintf(line, sizeof line, "%-8s %6.2f s", material.Name().c_str(), seconds);
    options_.log(line);
  }
  return true;
}

// The code gives the file its name and is also stored in the archive's creator record.
bool EgtbGenerator::Write(uint32_t code, const std::vector<uint8_t>& table) {
  char name[kEgtbNameLength + 1];
  EgtbTableName(code, name);
  const std::string base = options_.folder + "/" + name;
  jarfile* jar = JarWopen(base.c_str(), JarCreator{"Quorvin endgame table", kEgtbFormat, 0, static_cast<int32_t>(code)},
                          options_.blocksPerVolume, options_.codecFlags);
  if (jar && JarWrite(jar, table.data(), table.size()) == 0 && JarClose(jar) == 0) return true;
  error_ = std::string(name) + ": " + JarErrorText();
  return false;
}
