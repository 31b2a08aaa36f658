// The chess-set tables as initLoadSets loads them. The input's first byte
// chooses what the rest is: even, the four archive items (split at the
// first three occurrences of "\n--\n"); odd, one user board description,
// one user piece description and one sound description (split the same
// way) beside a small valid archive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chess_sets.h"
#include "set_table.h"
#include "set_test_support.h"

namespace {

std::vector<std::string> Parts(const std::string& input) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = input.find("\n--\n", start);
    if (at == std::string::npos) break;
    parts.push_back(input.substr(start, at - start));
    start = at + 4;
  }
  parts.push_back(input.substr(start));
  parts.resize(4);
  return parts;
}

archivepack::Bytes BytesOf(const std::string& text) { return archivepack::Bytes(text.begin(), text.end()); }

void Exercise() {
  if (!initLoadSets()) return;
  tag_BOARD board;
  tag_PIECE_SET pieces;
  tag_SOUNDSET sounds;
  for (int i = 0; getBoardData(&board, i); ++i) getPreferredPieceSet(i), getBoardIndex(board.name, board.flags >> 16);
  for (int i = 0; getPieceSetData(&pieces, i); ++i) {
    getPreferredBoard(i);
    getPieceIndex(pieces.name, pieces.flags >> 16);
    if (loadPieceSetSoundSet(&pieces, &sounds)) unloadPieceSetSoundSet();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string> parts = Parts(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  settest::SetFolder folder;
  if (data[0] % 2 == 0) {
    folder.WriteArchive({{"ChessSetHeader.bin", BytesOf(parts[0])},
                         {"BoardData.bin", BytesOf(parts[1])},
                         {"PieceData.bin", BytesOf(parts[2])},
                         {"SoundData.bin", BytesOf(parts[3])}});
  } else {
    SetTable table;
    table.sounds.push_back(tag_SOUNDSET{"Bois", {"a.wav"}});
    std::vector<std::pair<std::string, archivepack::Bytes>> items;
    for (auto& [name, bytes] : setTableItems(table)) items.emplace_back(name, bytes);
    items.emplace_back("a.wav", BytesOf(parts[3]));
    folder.WriteArchive(items);
    folder.Write("QVSets/Boards/#fuzz.ini", parts[0]);
    folder.Write("QVSets/Pieces/#fuzz.ini", parts[1]);
    folder.Write("QVSets/Sounds/#fuzz.ini", parts[2]);
  }
  folder.Open();
  Exercise();
  return 0;
}
