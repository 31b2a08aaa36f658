/*
 * Makes a plain folder pass for the program's data folder and lists the chess sets that load from
 * it. The constructor saves the environment pointer and the default text encoding, then opens the
 * archive last, once paths and environment are in place. The destructor frees the sets and the
 * archive before it puts both back, so listLoadedSets belongs inside the life of a scope.
 */
#include "set_sources.h"

#include "CFile.h"
#include "CMacFilePath.h"
#include "CTextUtilities.h"
#include "chess_sets.h"
#include "data_slots.h"
#include "environment.h"
#include "set_table.h"

namespace {

char gHere[] = ".";
_APP_ENVIRONMENT gEnvironment{};

}  // namespace

SetFolderScope::SetFolderScope(const std::filesystem::path& folder)
    : saved_(pAppEnv), savedEncoding_(CTextUtilities::GetDefaultTextEncoding()) {
  // The game's 8-bit texts, set names included, are Windows Latin 1.
  CTextUtilities::SetDefaultTextEncoding(kCFStringEncodingWindowsLatin1);
  const std::filesystem::path absolute = std::filesystem::absolute(folder);
  CMacFilePath::SetLibraryConvertsPaths(true);
  CMacFilePath::SetCurrentDir(
      CFile(CString(absolute.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle),
      false);
  gEnvironment = _APP_ENVIRONMENT{};
  gEnvironment.dataFolder = gHere;
  gEnvironment.userBase = gHere;
  pAppEnv = &gEnvironment;
  dataFileInit("fr_qvsets", dataslot::kSets, 0);
}

SetFolderScope::~SetFolderScope() {
  freeSets();
  dataFileFreeAll();
  pAppEnv = saved_;
  CTextUtilities::SetDefaultTextEncoding(savedEncoding_);
}

std::vector<std::string> listLoadedSets() {
  std::vector<std::string> lines;
  if (!initLoadSets()) return lines;
  tag_BOARD board;
  // The loop ends at the first index the getter refuses, so the index on the line is the set's
  // place in its own table and starts again at 0 for each kind.
  for (int i = 0; getBoardData(&board, i); ++i) lines.push_back(setListLine("board", i, board.flags, board.rooms, board.name));
  tag_PIECE_SET pieces;
  for (int i = 0; getPieceSetData(&pieces, i); ++i)
    lines.push_back(setListLine("pieces", i, pieces.flags, pieces.rooms, pieces.name));
  tag_SOUNDSET sounds;
  for (int i = 0; getSoundSetData(&sounds, i); ++i) lines.push_back(setListLine("sounds", i, 0, 0, sounds.name));
  return lines;
}
