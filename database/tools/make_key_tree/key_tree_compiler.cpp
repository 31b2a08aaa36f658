/*
 * Turns the tab-separated node list into KeyTreeNode values, and those into one zero-filled image
 * with three regions, each indexed by node number: node records, 3-byte moves and 70-byte
 * positions. compileKeyTree links the children before it writes any record, because a node's child
 * data is complete only once the later nodes have been seen. It then plays each move on the
 * parent's position, which needs parents to precede their children.
 */
#include "key_tree_compiler.h"

#include <cstring>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "chess_rules.h"
#include "key_tree.h"
#include "position_coding.h"

namespace {
// Keeps empty fields, so n tabs give n + 1 fields: a, tab, tab, b becomes "a", "" and "b".
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

bool parseNode(const std::vector<std::string>& fields, KeyTreeNode& node) {
  if (fields.size() != 7) return false;
  try {
    node.parent = std::stol(fields[0]);
    node.leadingWord = static_cast<std::uint32_t>(std::stoul(fields[5]));
    node.gameCount = static_cast<std::uint32_t>(std::stoul(fields[6]));
  } catch (const std::exception&) {
    return false;
  }
  node.code = fields[2];
  node.text1 = fields[3];
  node.text2 = fields[4];
  // A text must leave at least one of its kKeyTextSize bytes free, so that the zero-filled record
  // ends it with a zero.
  for (const std::string* text : {&node.code, &node.text1, &node.text2})
    if (text->size() >= kKeyTextSize) return false;
  if (fields[1] == "-") return node.parent == -1;
  return parseCoordinateMove(fields[1].c_str(), node.move);
}

// Stores the low byte first on any host: 0x01020304 becomes 04 03 02 01.
void putWord(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// stats comes by value because the byte swap changes it in place. The bytes after each text are
// not written, so record must already be zeroed.
void writeNode(unsigned char* record, const KeyTreeNode& node, DB_INFO stats) {
  putWord(record, node.leadingWord);
  const std::string* texts[3] = {&node.code, &node.text1, &node.text2};
  for (int i = 0; i < 3; ++i) std::memcpy(record + 4 + i * kKeyTextSize, texts[i]->data(), texts[i]->size());
  CByteSwap::ApplyTemplate(&stats, DB_INFO_ByteSwapFunc, 1, 0);
  std::memcpy(record + 4 + 3 * kKeyTextSize, &stats, sizeof stats);
}

// The number is the node's index from 0, not its line in the list.
std::string lineMessage(std::size_t node, const char* what) {
  return "node " + std::to_string(node) + ": " + what;
}

// First child and child count of every node; false when a node's children are not consecutive.
bool linkChildren(const std::vector<KeyTreeNode>& nodes, std::vector<DB_INFO>& stats, std::string& error) {
  stats.assign(nodes.size(), DB_INFO{});
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    const long parent = nodes[i].parent;
    if (parent < 0 || static_cast<std::size_t>(parent) >= i) return error = lineMessage(i, "parent must come first"), false;
    DB_INFO& parentStats = stats[static_cast<std::size_t>(parent)];
    // With children 1, 2 and 3 the root has first child 1 and count 3, so its next child must be
    // node 4; node 5 would fail.
    if (parentStats.childCount == 0) parentStats.firstChild = static_cast<std::uint32_t>(i);
    else if (parentStats.firstChild + parentStats.childCount != i)
      return error = lineMessage(i, "children of a node must be consecutive"), false;
    // Node 1 is exempt because the root's parent, -1, converts to the largest size_t, and parent 0
    // would compare as smaller.
    if (i > 1 && static_cast<std::size_t>(parent) < static_cast<std::size_t>(nodes[i - 1].parent))
      return error = lineMessage(i, "nodes must be breadth-first"), false;
    ++parentStats.childCount;
    stats[i].parent = static_cast<std::uint32_t>(parent);
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) stats[i].fixedCount = nodes[i].gameCount;
  return true;
}
}  // namespace

bool parseKeyTreeList(const std::string& text, std::vector<KeyTreeNode>& nodes, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  // number counts the skipped lines too, so the message matches the line in the list.
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    KeyTreeNode node;
    if (!parseNode(splitTabs(line), node)) return error = "line " + std::to_string(number) + ": bad node", false;
    nodes.push_back(std::move(node));
  }
  return true;
}

bool compileKeyTree(const std::vector<KeyTreeNode>& nodes, std::vector<unsigned char>& image, std::string& error) {
  if (nodes.size() != static_cast<std::size_t>(kKeyNodeCount))
    return error = "the tree must have " + std::to_string(kKeyNodeCount) + " nodes", false;
  if (nodes[0].parent != -1) return error = "the first node must be the root", false;
  std::vector<DB_INFO> stats;
  if (!linkChildren(nodes, stats, error)) return false;
  image.assign(static_cast<std::size_t>(kTemplateSize), 0);
  std::vector<sPosition> positions(nodes.size());
  positions[0] = standardStartPosition();
  // The views point into positions, which must not be resized or altered while seen is in use.
  // Only the 64 square bytes are compared, so a different side to move does not make a position
  // new.
  std::unordered_set<std::string_view> seen;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    COMPLETE_MOVE keyMove{};
    if (i > 0) {
      const sPosition& before = positions[static_cast<std::size_t>(nodes[i].parent)];
      CHESSMOVE move;
      if (!findLegalMove(before, nodes[i].move, move)) return error = lineMessage(i, "illegal move"), false;
      Board88Type board;
      ConvertPosToBoard(board, before);
      eMakeMove(move, board);
      positions[i] = ConvertBoardToPos(board, before.whiteToMove == 0);
      keyMove = makeKeyMove(before, nodes[i].move);
    }
    if (!seen.emplace(reinterpret_cast<const char*>(positions[i].squares), 64).second)
      return error = lineMessage(i, "position already in the tree"), false;
    writeNode(image.data() + i * kKeyNodeSize, nodes[i], stats[i]);
    CByteSwap::ApplyTemplate(&keyMove, COMPLETE_MOVE_ByteSwapFunc, 1, 0);
    std::memcpy(image.data() + kTemplateMovesOffset + i * 3, &keyMove, 3);
    // Swapped in a copy, since children still start from positions[i] and seen views its squares.
    sPosition stored = positions[i];
    CByteSwap::ApplyTemplate(&stored, sPosition_ByteSwapFunc, 1, 0);
    std::memcpy(image.data() + kTemplatePositionsOffset + i * 70, &stored, 70);
  }
  return true;
}
