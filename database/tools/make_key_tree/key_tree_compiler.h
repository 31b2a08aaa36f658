// The key tree's node list compiled into the template of new bases: node
// records, key moves and key positions back to back.
//
// The list holds one node a line, breadth-first, tab-separated: parent
// (-1 for the root), coordinate move ("-" for the root), key code, first
// and second text, leading word, and the count of source games through the
// node. Lines starting with '#' are comments.
#pragma once

#include <string>
#include <vector>

#include "db_records.h"

struct KeyTreeNode {
  long parent = -1;
  sMove move = 0;
  std::string code, text1, text2;
  std::uint32_t leadingWord = 0;
  std::uint32_t gameCount = 0;
};

// Parses the list; false with a message naming the line for a bad one.
bool parseKeyTreeList(const std::string& text, std::vector<KeyTreeNode>& nodes, std::string& error);
// The template's bytes: checks that the list is breadth-first with
// consecutive children, that every move is legal in its parent's position
// and that no two positions have equal squares. False with a message.
bool compileKeyTree(const std::vector<KeyTreeNode>& nodes, std::vector<unsigned char>& image, std::string& error);
