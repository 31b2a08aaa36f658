/*
 * Binds the record layouts to CByteSwap::Cursor, giving each stored record a plain function with
 * one common signature. A call runs one layout walk, which converts the record in place and
 * returns the address after the bytes it covered, so that consecutive records can be converted in
 * a chain. The depth matters only to layouts with nested records, which hand it on; the others
 * ignore it. No state is kept between calls.
 */
#include "byte_swap_templates.h"

#include "CByteSwap.h"
#include "byte_swap_layouts.h"

namespace {

using Cursor = CByteSwap::Cursor;

}  // namespace

void* CHESSMOVE_ByteSwapFunc(void* record, long depth) { return recordlayout::chessMove<Cursor>(record, depth); }
// Covers 4 + 16 + 20 + 8 + 2 + 4 = 54 bytes. The result is therefore not the start of the next
// move where moves lie in 60-byte slots.
void* CHESSMOVE_V7_ByteSwapFunc(void* record, long depth) { return recordlayout::chessMoveV7<Cursor>(record, depth); }
void* _PLAYER_ByteSwapFunc(void* record, long depth) { return recordlayout::player<Cursor>(record, depth); }
void* _PLAYER_V8_ByteSwapFunc(void* record, long depth) { return recordlayout::playerV8<Cursor>(record, depth); }
void* _PLAYER_V7_ByteSwapFunc(void* record, long depth) { return recordlayout::playerV7<Cursor>(record, depth); }
void* _ENGINE_POST_ByteSwapFunc(void* record, long depth) { return recordlayout::enginePost<Cursor>(record, depth); }
void* _ENGINE_STAT_ByteSwapFunc(void* record, long depth) { return recordlayout::engineStat<Cursor>(record, depth); }
void* _TIME_CONTROL_ByteSwapFunc(void* record, long depth) {
  return recordlayout::timeControl<Cursor>(record, depth);
}
// Shares the walk of the current form, since both are eleven 32-bit words.
void* _TIME_CONTROL_V7_ByteSwapFunc(void* record, long depth) {
  return recordlayout::timeControl<Cursor>(record, depth);
}
void* TimeControl_t_ByteSwapFunc(void* record, long depth) {
  return recordlayout::words32<Cursor, 9>(record, depth);
}
void* PGNIndexType_ByteSwapFunc(void* record, long depth) { return recordlayout::words32<Cursor, 2>(record, depth); }
void* _PERSONALITY_ByteSwapFunc(void* record, long depth) {
  return recordlayout::personality<Cursor>(record, depth);
}

void* sPosition_ByteSwapFunc(void* record, long depth) { return recordlayout::rawBytes<Cursor, 70>(record, depth); }
void* sMove_ByteSwapFunc(void* record, long depth) { return recordlayout::word16<Cursor>(record, depth); }
void* COMPLETE_MOVE_ByteSwapFunc(void* record, long depth) {
  return recordlayout::completeMove<Cursor>(record, depth);
}
void* DB_INFO_ByteSwapFunc(void* record, long depth) { return recordlayout::words32<Cursor, 12>(record, depth); }
void* sDBHeader_ByteSwapFunc(void* record, long depth) { return recordlayout::words32<Cursor, 16>(record, depth); }
void* sGameHeader_ByteSwapFunc(void* record, long depth) { return recordlayout::words32<Cursor, 20>(record, depth); }
void* sPlayerInfo_ByteSwapFunc(void* record, long depth) { return recordlayout::playerInfo<Cursor>(record, depth); }

void* DoNotSwap_ByteSwapFunc(void* record, long depth) { return recordlayout::rawBytes<Cursor, 1>(record, depth); }

void* BOOKMOVE_ByteSwapFunc(void* record, long depth) { return recordlayout::word16<Cursor>(record, depth); }
// The length is a single byte and reads the same in either byte order, so this works in both
// directions. With a length of 10 it covers 4 + 1 + 1 + 10 = 16 bytes, the older form 14.
void* _BOOKCOMMENT_ByteSwapFunc(void* record, long depth) {
  return recordlayout::bookComment<Cursor, 4>(record, depth);
}
void* _OLD_BOOKCOMMENT_ByteSwapFunc(void* record, long depth) {
  return recordlayout::bookComment<Cursor, 2>(record, depth);
}

// The count is converted first and then sets how many words follow: a count of 3 covers 2 + 3 * 2
// = 8 bytes. On a big-endian machine a second call would read that 3 as 768 and run far past the
// record.
void* EngineMessages_ByteSwapFunc(void* record, long depth) {
  return recordlayout::engineMessages<Cursor>(record, depth);
}
void* message_struct_type_ByteSwapFunc(void* record, long depth) {
  return recordlayout::messageEntry<Cursor>(record, depth);
}

void* _DATFILE_HEADER_ByteSwapFunc(void* record, long depth) {
  return recordlayout::datFileHeader<Cursor>(record, depth);
}
void* _DATFILE_ITEM_ByteSwapFunc(void* record, long depth) { return recordlayout::datFileItem<Cursor>(record, depth); }

void* _TOURNAMENT_ByteSwapFunc(void* record, long depth) { return recordlayout::tournament<Cursor>(record, depth); }
void* _TOURN_PLAYER_ByteSwapFunc(void* record, long depth) {
  return recordlayout::tournamentPlayer<Cursor>(record, depth);
}
void* _TOURN_GAME_ByteSwapFunc(void* record, long depth) {
  return recordlayout::tournamentGame<Cursor>(record, depth);
}

void* _BOARD_ByteSwapFunc(void* record, long depth) { return recordlayout::boardSet<Cursor>(record, depth); }
void* _PIECE_SET_ByteSwapFunc(void* record, long depth) { return recordlayout::pieceSet<Cursor>(record, depth); }
// Needs the in-memory structure, not a bare 24-byte buffer, because the table addresses are read
// from behind the stored part. The result is the record's address plus 24, where the boards field
// lies, and not the end of the structure or of a table.
void* _CHESS_SET_HEADER_ByteSwapFunc(void* record, long depth) {
  return recordlayout::chessSetHeader<Cursor>(record, depth);
}
