// make_key_tree LIST OUTPUT: compiles the key tree's node list into the
// template of new bases (written beside OUTPUT, then renamed over it).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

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
  const std::string temporary = std::string(argv[2]) + ".tmp";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::remove(temporary.c_str());
    std::cerr << "make_key_tree: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
