#include "egtb_verify.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "egtb_probe.h"
#include "gamefile.h"

namespace {

// A random placement as FEN, or "" when it is not a legal position.
std::string RandomPlacement(const std::string& men, std::mt19937& random) {
  char board[64];
  std::fill(board, board + 64, '.');
  for (char m : men) {
    const int square = static_cast<int>(random() % 64);
    const bool pawn = m == 'P' || m == 'p';
    if (board[square] != '.' || (pawn && (square < 8 || square >= 56))) return "";
    board[square] = m;
  }
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) fen += board[rank * 8 + file] == '.' ? '1' : board[rank * 8 + file];
    if (rank) fen += '/';
  }
  fen += random() % 2 ? " w - -" : " b - -";
  StOutErrorHandler errors(OutErrorThrowHandler);
  try {
    cccpos pos;
    CccFenToPos(fen.c_str(), &pos);
    cccpos passed = pos;  // the side not to move must not stand in check
    passed.side = !pos.side;
    passed.eps = 0;
    if (CccCheckDir(&passed)) return "";
  } catch (const CccFailure&) {
    return "";
  }
  return fen;
}

int PliesOf(int32_t value) { return value > 0 ? 10000 - value : 10000 + value; }

}  // namespace

std::vector<VerifyCase> SampleCases(const std::string& men, int count, std::mt19937& random, bool matesOnly,
                                    int maxPlies) {
  std::vector<VerifyCase> cases;
  for (int tries = 0; static_cast<int>(cases.size()) < count && tries < 200 * count; ++tries) {
    const std::string fen = RandomPlacement(men, random);
    int32_t value = 0;
    if (fen.empty() || !EgioPositionValueFromFen(fen.c_str(), &value)) continue;
    if (matesOnly && (value == 0 || PliesOf(value) > maxPlies)) continue;
    cases.push_back({fen, value});
  }
  return cases;
}

bool SearchLost(const cccpos& pos, int plies) {
  CccMoveCode moves[kCccMoveListSize];
  const int count = CccGenLegal(&pos, moves);
  if (count == 0) return CccCheckDir(&pos) != 0;
  if (plies <= 0) return false;
  for (int i = 0; i < count; ++i) {
    cccpos next;
    CccMove(const_cast<cccpos*>(&pos), moves[i], &next);
    if (!SearchMates(next, plies - 1)) return false;
  }
  return true;
}

bool SearchMates(const cccpos& pos, int plies) {
  if (plies <= 0) return false;
  CccMoveCode moves[kCccMoveListSize];
  const int count = CccGenLegal(&pos, moves);
  for (int i = 0; i < count; ++i) {
    cccpos next;
    CccMove(const_cast<cccpos*>(&pos), moves[i], &next);
    if (SearchLost(next, plies - 1)) return true;
  }
  return false;
}

bool AgreesWithPlainSearch(const VerifyCase& c) {
  StOutErrorHandler errors(OutErrorThrowHandler);
  cccpos pos;
  CccFenToPos(c.fen.c_str(), &pos);
  const int plies = PliesOf(c.value);
  if (c.value > 0) return SearchMates(pos, plies) && !SearchMates(pos, plies - 2);
  if (c.value < 0) return SearchLost(pos, plies) && (plies < 2 || !SearchLost(pos, plies - 2));
  return !SearchMates(pos, 3);
}

UciEngine::~UciEngine() {
  if (child_ < 0) return;
  Send("quit");
  std::fclose(to_);
  std::fclose(from_);
  int status = 0;
  waitpid(child_, &status, 0);
}

bool UciEngine::Start(const std::string& program) {
  int down[2], up[2];
  if (pipe(down) != 0) return false;
  if (pipe(up) != 0) {
    close(down[0]);
    close(down[1]);
    return false;
  }
  child_ = fork();
  if (child_ == 0) {
    dup2(down[0], 0);
    dup2(up[1], 1);
    close(down[1]);
    close(up[0]);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(down[0]);
  close(up[1]);
  if (child_ < 0) {
    close(down[1]);
    close(up[0]);
    return false;
  }
  signal(SIGPIPE, SIG_IGN);
  to_ = fdopen(down[1], "w");
  from_ = fdopen(up[0], "r");
  Send("uci");
  std::string line;
  while (ReadLine(&line))
    if (line == "uciok") return true;
  return false;
}

void UciEngine::Send(const std::string& line) {
  std::fprintf(to_, "%s\n", line.c_str());
  std::fflush(to_);
}

bool UciEngine::ReadLine(std::string* line) {
  char buffer[4096];
  if (!std::fgets(buffer, sizeof buffer, from_)) return false;
  *line = buffer;
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

std::vector<std::string> UciEngine::Search(const std::string& position, const std::string& limit) {
  Send("ucinewgame");
  Send("position " + position);
  Send("go " + limit);
  std::vector<std::string> lines;
  std::string line;
  while (ReadLine(&line)) {
    lines.push_back(line);
    if (line.rfind("bestmove", 0) == 0) break;
  }
  return lines;
}

void UciEngine::SetOption(const std::string& name, const std::string& value) {
  Send("setoption name " + name + " value " + value);
}

int UciEngine::MateScore(const std::string& fen, const std::string& limit) {
  int mate = 0;
  for (const std::string& line : Search("fen " + fen, limit)) {
    const size_t at = line.find(" score ");
    if (at == std::string::npos) continue;
    const size_t score = line.find("mate ", at);
    mate = score == at + 7 ? std::atoi(line.c_str() + score + 5) : 0;
  }
  return mate;
}

void VerifyWithEngine(UciEngine& engine, const std::vector<VerifyCase>& cases, const std::string& limit,
                      VerifyTally* tally) {
  for (const VerifyCase& c : cases) {
    const int plies = PliesOf(c.value);
    const int expected = c.value > 0 ? (plies + 1) / 2 : c.value < 0 ? -(plies / 2) : 0;
    const int found = engine.MateScore(c.fen, limit);
    if (found == expected) ++tally->agreed;
    else if (found == 0 || (expected != 0 && std::abs(found) > std::abs(expected) && (found > 0) == (expected > 0)))
      ++tally->unknown;  // none found in time, or a longer mate than the shortest
    else
      tally->disagreements.push_back(c.fen + " tables " + std::to_string(expected) + " engine " + std::to_string(found));
  }
}

std::string FindStockfish() {
  for (const char* path : {"/usr/games/stockfish", "/usr/bin/stockfish"})
    if (access(path, X_OK) == 0) return path;
  return "";
}
