// The annotator's run: the game and its analysis made ready, the scores,
// the worst moves and their verdicts, each move's text and the closing
// summary.
#include "auto_annotator.h"

#include "annotation_internal.h"
#include "auto_annotator_internal.h"
#include "chess_rules.h"
#include "diagram_commands.h"
#include "phrase_text.h"
#include "text_source.h"

using namespace board88;
using namespace annotator;

namespace {

constexpr unsigned kStoppedMessage = 143;
constexpr unsigned kSummaryHeadlineMessage = 153;
constexpr unsigned kStatisticsMessage = 187;
constexpr int kStatisticsHeader = 99;

// Result codes of the game.
constexpr int kNoResult = 0;
constexpr int kNoWinner = 1;
constexpr int kWhiteWon = 2;
constexpr int kWhiteMated = 3;  // white won and black is mated on the board
constexpr int kBlackWon = 4;
constexpr int kBlackMated = 5;

// The caller's cancel callback and whether it has asked to stop. While a
// move's text is written the writers are told to go on, so that no move
// gets half a text; the run stops after the move.
EnglishCancelCallback callerCancel = nullptr;
bool stopAsked = false;

int deferredCancel(int) {
  if (!stopAsked && callerCancel && callerCancel(0)) stopAsked = true;
  return 0;
}

bool stopRequested() {
  deferredCancel(0);
  return stopAsked;
}

// Installs the deferred cancel callback for one run and removes it after.
class CancelDuringRun {
 public:
  explicit CancelDuringRun(EnglishCancelCallback cancel) {
    callerCancel = cancel;
    stopAsked = false;
    eEnglishCancelCallback = deferredCancel;
  }
  ~CancelDuringRun() {
    eEnglishCancelCallback = nullptr;
    callerCancel = nullptr;
  }
  CancelDuringRun(const CancelDuringRun&) = delete;
  CancelDuringRun& operator=(const CancelDuringRun&) = delete;
};

// The game's moves up to the first one that is not legal, and the positions
// they pass through.
void replayGame(Run& run, const Board88Type& board, const CHESSMOVE* moves, int count) {
  run.positions.assign(1, board);
  const int legal = annotation::replayLine(board, run.side, moves, count,
                                           [&](const CHESSMOVE& move, int, const Board88Type& position) {
                                             CHESSMOVE made = move;
                                             Board88Type after = position;
                                             eMakeMove(made, after);
                                             run.moves.push_back(move);
                                             run.made.push_back(made);
                                             run.positions.push_back(after);
                                             return true;
                                           });
  run.count = legal;
}

// Each record's line as far as it is legal from its position.
void prepareLines(Run& run) {
  run.lines.resize(static_cast<std::size_t>(run.count) + 1);
  for (int record = 0; record <= run.count; ++record) {
    const AnalysisType& r = run.records[record];
    AnalysisLine& line = run.lines[static_cast<std::size_t>(record)];
    const int length = r.lineLength < 0 ? 0 : r.lineLength > kAnalysisLineSize ? kAnalysisLineSize : r.lineLength;
    line.length = annotation::replayLine(run.positions[static_cast<std::size_t>(record)], run.moverOf(record), r.line,
                                         length, [&](const CHESSMOVE& move, int i, const Board88Type&) {
                                           line.move[i] = move;
                                           return true;
                                         });
  }
}

int gameResultCode(const Run& run, int outcome) {
  if (outcome == kOutcomeDrawn) return kNoWinner;
  if (outcome != kWhite && outcome != kBlack) return kNoResult;
  const Board88Type& end = run.positions[static_cast<std::size_t>(run.count)];
  const std::uint8_t toMove = run.moverOf(run.count);
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t legal = 0;
  eGenerateOnlyLegalMoves(end, list, legal, toMove);
  const bool loserMated = eEndGameStatus(end, legal, toMove) == kCheckmate && toMove == (outcome ^ kColourMask);
  if (outcome == kWhite) return loserMated ? kWhiteMated : kWhiteWon;
  return loserMated ? kBlackMated : kBlackWon;
}

bool bothMates(int best, int played) {
  return (best > kMateScore && played > kMateScore) || (best < -kMateScore && played < -kMateScore);
}

void scoreMoves(Run& run) {
  for (int i = 0; i < run.count; ++i) {
    AnalysisType& r = run.records[i];
    r.bestScore = r.playedScore = r.scoreLoss = 0;
    if (!run.hasLine(i)) continue;
    bool matched = eMovesMatch(run.moves[static_cast<std::size_t>(i)], run.lineOf(i).move[0]);
    r.bestScore = r.score;
    r.playedScore = run.hasLine(i + 1) ? -run.records[i + 1].score : r.score;
    if (bothMates(r.bestScore, r.playedScore)) matched = true;
    else if (!matched && r.playedScore < kDecisiveScore && r.bestScore > -kDecisiveScore)
      r.scoreLoss = r.bestScore - r.playedScore;
    SideStats& stats = run.statsOf(run.moverOf(i));
    stats.allMatched &= matched;
    stats.allWithinSlight &= r.scoreLoss <= AnalysisSlightBetter;
    stats.allWithinBetter &= r.scoreLoss <= AnalysisBetter;
    if (r.scoreLoss >= AnalysisBetter) ++stats.badMoves;
  }
}

void findWorstMoves(Run& run) {
  for (int i = 0; i < run.count; ++i) {
    SideStats& stats = run.statsOf(run.moverOf(i));
    if (run.records[i].scoreLoss > stats.worstLoss) {
      stats.worstIndex = i;
      stats.worstLoss = run.records[i].scoreLoss;
    }
  }
}

// Whether a later move turned the game: the first opponent's move whose
// played score is at most opponentBound, or own move whose played score is
// above ownBound.
bool turnedLater(const Run& run, int worst, int opponentBound, int ownBound) {
  for (int j = worst + 1; j < run.count; ++j) {
    const bool opponentsMove = (j - worst) % 2 == 1;
    const int played = run.records[j].playedScore;
    if (opponentsMove ? played <= opponentBound : played > ownBound) return true;
  }
  return false;
}

bool within(int score, int low, int high) { return score >= low && score <= high; }

int verdictOn(const Run& run, const SideStats& stats) {
  const AnalysisType& worst = run.records[stats.worstIndex];
  const int best = worst.bestScore;
  const int played = worst.playedScore;
  if (best > kMateScore) return kVerdictMissedMate;
  if (played < -kMateScore)
    return turnedLater(run, stats.worstIndex, kMateScore - 1, -kMateScore) ? kVerdictMateAvoided
                                                                          : kVerdictWalkedIntoMate;
  if (best > kDecisiveScore && played > -kDecisiveScore && played <= kDecisiveScore - 1) return kVerdictLetWinGo;
  if ((best > kDecisiveScore && played > kDecisiveScore) || (best < -kDecisiveScore && played < -kDecisiveScore) ||
      (within(best, 1 - kDecisiveScore, kDecisiveScore - 1) && within(played, 1 - kDecisiveScore, kDecisiveScore - 1)))
    return kVerdictSameClass;
  if (played < -kDecisiveScore && best > -kDecisiveScore)
    return turnedLater(run, stats.worstIndex, kDecisiveScore - 1, -kDecisiveScore) ? kVerdictTurnedAgain
                                                                                  : kVerdictTurnedLost;
  return kVerdictOther;
}

void judgeWorstMoves(Run& run) {
  for (SideStats& stats : run.stats)
    if (stats.badMoves > 0 && stats.worstIndex >= 0) stats.verdict = verdictOn(run, stats);
}

void putStatisticsRow(PhraseText& text, int row, std::initializer_list<PhraseText::Argument> values) {
  char format[kMessageTextSize];
  eGetMessage(kStatisticsMessage, row, 0, format, sizeof format);
  text.putFormatted(format, values);
  text.put("\r\n");
}

void writeClosingSummary(Run& run, char* buffer) {
  PhraseText text(buffer, kAnnotationTextSize);
  char headline[kMessageTextSize];
  eGetMessage(kSummaryHeadlineMessage, run.setting == 1 ? 1 : 0, 0, headline, sizeof headline);
  text.putFormatted(headline, {run.setting});
  text.put("\r\n");
  for (SideStats& stats : run.stats) {
    const int judged = stats.goodMoves + stats.weakMoves;
    stats.goodPercent = (stats.goodMoves * 1000 / (judged > 1 ? judged : 1) + 5) / 10;
  }
  const SideStats& white = run.stats[1];
  const SideStats& black = run.stats[0];
  text.put("\r\n");
  text.putMessage(kStatisticsMessage, kStatisticsHeader, 0);
  text.put("\r\n");
  putStatisticsRow(text, 0, {white.bookMoves, black.bookMoves});
  putStatisticsRow(text, 1, {white.bookExits, black.bookExits});
  putStatisticsRow(text, 2, {white.goodMoves, black.goodMoves});
  putStatisticsRow(text, 3, {white.weakMoves, black.weakMoves});
  putStatisticsRow(text, 4, {white.goodPercent, black.goodPercent});
  putStatisticsRow(text, 5, {white.lossSum / 100, white.lossSum % 100, black.lossSum / 100, black.lossSum % 100});
  putStatisticsRow(text, 6, {white.recordedLossSum / 100, white.recordedLossSum % 100, black.recordedLossSum / 100,
                             black.recordedLossSum % 100});
  putStatisticsRow(text, 7, {white.missedMates, black.missedMates});
  putStatisticsRow(text, 8, {white.allowedMates, black.allowedMates});
  text.put("\r\n");
}

// Each move's text handed over; false when the run was stopped. A stop
// asked for while the last move is written comes too late to leave
// anything out: the run is whole, and no stopped note goes to a move after
// the line (in a blunder check it would replace the move's own text).
bool annotateMoves(Run& run, AnnotationTextCallback setText, void* context, char* buffer) {
  for (int i = 0; i < run.count; ++i) {
    eDiagramResetState();
    writeMoveText(run, i, buffer);
    if (setText) setText(run.firstIndex + i, buffer, context);
    if (run.isLast(i) || !stopRequested()) continue;
    PhraseText stopped(buffer, kAnnotationTextSize);
    stopped.putMessage(kStoppedMessage, 0, 0);
    if (setText) setText(run.firstIndex + i + 1, buffer, context);
    return false;
  }
  return true;
}

}  // namespace

int eAutoAnnotator(const Board88Type& board, std::uint8_t side, const CHESSMOVE* moves, std::uint16_t count,
                   std::uint16_t firstIndex, AnalysisType* records, AnnotationTextCallback setText, int notation,
                   int setting, int outcome, int fromInitial, int blunderMode, EnglishCancelCallback cancel,
                   void* context) {
  if (!moves || !records || count == 0 || (side != kWhite && side != kBlack)) return kAnnotationRefused;
  const CancelDuringRun cancelling(cancel);
  eSelectMessageUnit(eMessageUnitName);

  Run run;
  run.side = side;
  run.firstIndex = firstIndex;
  run.records = records;
  run.notation = notation;
  run.setting = setting;
  run.fromInitial = fromInitial != 0;
  run.blunderMode = blunderMode != 0;
  // A blunder check annotates the one move it is given.
  replayGame(run, board, moves, run.blunderMode ? 1 : count);
  if (run.count == 0) return kAnnotationRefused;
  prepareLines(run);
  run.resultCode = gameResultCode(run, outcome);
  if (!run.blunderMode) {
    scoreMoves(run);
    findWorstMoves(run);
    judgeWorstMoves(run);
  }

  char buffer[kAnnotationTextSize];
  const bool finished = annotateMoves(run, setText, context, buffer);
  if (!run.blunderMode) {
    writeClosingSummary(run, buffer);
    if (setText) setText(-1, buffer, context);
  }
  return finished ? kAnnotationFinished : kAnnotationCancelled;
}
