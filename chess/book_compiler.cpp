// Making an opening book from the table of opening lines.
#include "book_compiler.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "book_editor.h"
#include "book_maker.h"
#include "chess_rules.h"
#include "game_text.h"
#include "move_notation.h"

namespace {

namespace fs = std::filesystem;

// A chosen line: the table's line and how many of its moves the book keeps.
struct ChosenLine {
  const OpeningLine* line;
  std::size_t plies;
  std::vector<int> classes;  // the class each kept move gets in the book
  // Where each kept move stands among its alternatives: its class, then
  // the number of chosen lines through it.
  std::vector<std::pair<int, int>> rank;

  bool whole() const { return plies == line->moves.size(); }
};

std::string prefixKey(const OpeningLine& line, std::size_t plies) {
  std::string key;
  for (std::size_t i = 0; i < plies; ++i) {
    key += static_cast<char>(line.moves[i].from);
    key += static_cast<char>(line.moves[i].to);
  }
  return key;
}

// Each prefix of the chosen lines with its rank: the highest class a
// chosen line gives its last move, and the number of chosen lines through
// it.
using PrefixRanks = std::map<std::string, std::pair<int, int>>;

PrefixRanks rankPrefixes(const std::vector<ChosenLine>& chosen) {
  PrefixRanks ranks;
  for (const ChosenLine& line : chosen) {
    for (std::size_t i = 1; i <= line.plies; ++i) {
      auto& [weight, count] = ranks[prefixKey(*line.line, i)];
      weight = std::max(weight, line.line->weights[i - 1]);
      ++count;
    }
  }
  return ranks;
}

// The highest class among the chosen replies of each position (by its
// prefix).
std::map<std::string, int> bestReplyClasses(const PrefixRanks& ranks) {
  std::map<std::string, int> best;
  for (const auto& [key, rank] : ranks) {
    int& parent = best[key.substr(0, key.size() - 2)];
    parent = std::max(parent, rank.first);
  }
  return best;
}

// The class of the move that ends the prefix. A position whose chosen
// replies all have class 0 plays them as class 1: a book of a few lines
// chosen for a style plays its lines.
int classOf(const PrefixRanks& ranks, const std::map<std::string, int>& bestReply, const std::string& key) {
  return bestReply.at(key.substr(0, key.size() - 2)) == 0 ? 1 : ranks.at(key).first;
}

// The chosen lines, each move with its class, ordered so that at every
// branch the moves of the higher class, and among those the moves of more
// lines, come first (the book maker adds replies in the order the games
// bring them).
std::vector<ChosenLine> chooseLines(const std::vector<OpeningLine>& lines, const BookCompileOptions& options) {
  std::vector<ChosenLine> chosen;
  for (const OpeningLine& line : lines) {
    if (!options.selection.contains(line.code)) continue;
    const std::size_t depth = options.depth > 0 ? static_cast<std::size_t>(options.depth) : line.moves.size();
    chosen.push_back({&line, std::min(line.moves.size(), depth), {}, {}});
  }
  const PrefixRanks ranks = rankPrefixes(chosen);
  const std::map<std::string, int> bestReply = bestReplyClasses(ranks);
  for (ChosenLine& line : chosen) {
    for (std::size_t i = 1; i <= line.plies; ++i) {
      const std::string key = prefixKey(*line.line, i);
      line.rank.push_back(ranks.at(key));
      line.classes.push_back(classOf(ranks, bestReply, key));
    }
  }
  std::stable_sort(chosen.begin(), chosen.end(), [](const ChosenLine& a, const ChosenLine& b) {
    return std::lexicographical_compare(a.rank.begin(), a.rank.end(), b.rank.begin(), b.rank.end(),
                                        std::greater<std::pair<int, int>>());
  });
  return chosen;
}

// The line as one PGN game, in English short algebraic notation.
std::string pgnGame(const ChosenLine& chosen) {
  std::string text = "[Event \"" + chosen.line->label() + "\"]\n[Result \"*\"]\n\n";
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  for (std::size_t i = 0; i < chosen.plies; ++i) {
    CHESSMOVE move = chosen.line->moves[i];
    char san[kMoveTextSize];
    eNotateMove(board, move, side, kShortAlgebraic, san);
    if (side == board88::kWhite) text += std::to_string(i / 2 + 1) + ". ";
    text += std::string(san) + " ";
    eMakeMove(move, board);
    side ^= board88::kColourMask;
  }
  return text + "*\n\n";
}

bool writeGames(const std::vector<ChosenLine>& chosen, const std::string& games, const fs::path& path,
                std::string& error) {
  std::ofstream out(path, std::ios::binary);
  const int language = eGetNotationLanguage();
  eSetNotationLanguage(kEnglish);
  for (const ChosenLine& line : chosen) out << pgnGame(line);
  eSetNotationLanguage(language);
  if (!games.empty()) {
    std::ifstream in(games, std::ios::binary);
    if (!in) {
      error = games + ": the games cannot be read";
      return false;
    }
    out << in.rdbuf();
  }
  if (!out.flush()) error = path.string() + ": cannot be written";
  return static_cast<bool>(out);
}

// Any game the book maker cannot read whole fails the book.
class MakerHost : public BookMakerHost {
 public:
  void gameNotRead(int game, const std::string& text) override {
    if (fault.empty()) fault = "game " + std::to_string(game) + ": " + text;
  }
  std::string fault;
};

bool runBookMaker(const fs::path& pgn, const fs::path& book, int depth, std::string& error) {
  const std::string arguments[] = {
      "book_maker",          "COMMAND=IMPORT", "PGN=" + pgn.string(), "OUTBOOK=" + book.string(),
      std::string("COLOR=") + bookMakerString(346), "DEPTH=" + std::to_string(depth), "DELZEROPREF=0"};
  const char* argv[std::size(arguments)];
  for (std::size_t i = 0; i < std::size(arguments); ++i) argv[i] = arguments[i].c_str();
  MakerHost host;
  std::string makerError;
  const int result = makebookProcess(static_cast<int>(std::size(arguments)), argv, makerError, &host, nullptr);
  if (!host.fault.empty()) error = "the games: " + host.fault;
  else if (result != kBookMakerDone) error = "the book maker: " + makerError;
  return error.empty();
}

// The reply of node whose move has the squares of move; -1 when none.
int replyWithSquares(const OBEMove& moves, int node, const CHESSMOVE& move) {
  const int squares = makeBookMove(move.from, move.to, 0, 0) & OBK_SQUARES;
  for (int reply = moves.getChildIdx(node); reply >= 0; reply = moves.getSiblingIdx(reply))
    if ((moves.getMoveBookMove(reply) & OBK_SQUARES) == squares) return reply;
  return -1;
}

// The texts of a line's last move, in the game's 8-bit text.
struct LineTexts {
  std::string code;
  std::string name;
  std::string comment;
};

bool recordText(const OpeningLine& line, const std::string& utf8, std::size_t limit, std::string& text,
                std::string& error) {
  if (!gameTextFromUtf8(utf8, text)) {
    error = line.label() + ": \"" + utf8 + "\" has a character that the game's text lacks";
    return false;
  }
  if (text.size() <= limit) return true;
  error = line.label() + ": \"" + utf8 + "\" is longer than a book record holds";
  return false;
}

bool textsOf(const ChosenLine& chosen, const BookCompileOptions& options, LineTexts& texts, std::string& error) {
  const OpeningLine& line = *chosen.line;
  if (options.texts == BookTexts::kNone || !chosen.whole()) return true;
  texts.code = line.code;
  if (!recordText(line, line.fullName(options.english) + ".", kBookCommentTextLimit, texts.name, error)) return false;
  if (options.texts != BookTexts::kAll || options.english) return true;
  return recordText(line, line.comment, std::string::npos, texts.comment, error);
}

// What one book move gets: its class, and a line's texts when a line ends
// there.
struct NodeMarks {
  int weightClass = 0;
  LineTexts texts;
};

// Gives the chosen lines' moves their classes and texts; the nodes of the
// lines go into lineNodes.
bool markLines(OBEdit& editor, const std::vector<ChosenLine>& chosen, const BookCompileOptions& options,
               std::set<int>& lineNodes, std::string& error) {
  std::map<int, NodeMarks> marks;
  for (const ChosenLine& line : chosen) {
    int node = 0;
    for (std::size_t i = 0; i < line.plies; ++i) {
      node = replyWithSquares(editor.moves(), node, line.line->moves[i]);
      if (node < 0) {
        error = line.line->label() + ": the book maker left out move " + std::to_string(i + 1);
        return false;
      }
      lineNodes.insert(node);
      marks[node].weightClass = line.classes[i];
    }
    if (!textsOf(line, options, marks[node].texts, error)) return false;
  }
  auto textOrNull = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
  for (const auto& [node, mark] : marks) {
    editor.setCurrentMove(node);
    editor.updateCurrentMove(textOrNull(mark.texts.code), textOrNull(mark.texts.comment),
                             textOrNull(mark.texts.name), mark.weightClass);
  }
  return true;
}

// Whether the node or anything below it has weight.
bool weighted(const OBEMove& moves, int node) {
  if (moves.getMovePref(node) > 0) return true;
  for (int reply = moves.getChildIdx(node); reply >= 0; reply = moves.getSiblingIdx(reply))
    if (weighted(moves, reply)) return true;
  return false;
}

// Drops the moves of the further games that lead to no weighted move.
void dropUnweightedMoves(OBEdit& editor, const std::set<int>& lineNodes) {
  std::vector<int> pending{0};
  std::vector<int> unweighted;
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    for (int reply = editor.moves().getChildIdx(node); reply >= 0; reply = editor.moves().getSiblingIdx(reply)) {
      if (lineNodes.count(reply) == 0 && !weighted(editor.moves(), reply)) unweighted.push_back(reply);
      else pending.push_back(reply);
    }
  }
  for (int node : unweighted) editor.deleteMove(node, false);
}

// A scratch file beside the temporary files of this process.
fs::path scratchFile(const std::string& suffix) {
  static int made = 0;
  return fs::temp_directory_path() /
         ("quorvin-book-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + suffix);
}

}  // namespace

bool compileOpeningBook(const std::vector<OpeningLine>& lines, const BookCompileOptions& options,
                        std::string& error) {
  error.clear();
  const std::vector<ChosenLine> chosen = chooseLines(lines, options);
  if (chosen.empty()) {
    error = "no line of the table is chosen";
    return false;
  }
  const fs::path games = scratchFile(".pgn");
  const fs::path made = scratchFile(".obk");
  bool done = writeGames(chosen, options.games, games, error) && runBookMaker(games, made, options.depth, error);
  if (done) {
    OBEdit editor(nullptr, made.c_str(), false);
    std::set<int> lineNodes;
    done = editor.getLoadResult() == kBookLoaded && markLines(editor, chosen, options, lineNodes, error);
    if (done) {
      dropUnweightedMoves(editor, lineNodes);
      done = editor.saveFile(fs::absolute(options.out).c_str()) == 0;
      if (!done) error = options.out + ": the book cannot be written";
    } else if (error.empty()) {
      error = "the book maker's book cannot be read";
    }
  }
  std::error_code ignored;
  fs::remove(games, ignored);
  fs::remove(made, ignored);
  return done;
}
