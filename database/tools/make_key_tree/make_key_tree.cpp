// make_key_tree LIST OUTPUT: compiles the key tree's node list into the
// template of new bases (written beside OUTPUT, then renamed over it).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "RegularFiles.h"

#include "key_tree_compiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_key_tree LIST OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make_key_tree: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<KeyTreeNode> nodes;
  std::vector<unsigned char> image;
  std::string error;
  if (!parseKeyTreeList(text.str(), nodes, error) || !compileKeyTree(nodes, image, error)) {
    std::cerr << "make_key_tree: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  if (saveFileAtomically(argv[2], image.data(), image.size()) != FileSave::kSaved) {
    std::cerr << "make_key_tree: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
