// Byte-swap templates of the data records that the game's files hold: the
// game's own records (moves, players, engine lines, clocks, personalities,
// PGN index entries) and the records that the other parts of the program
// read from the game database, opening books, message units, data archives,
// tournament files and chess-set tables.
//
// Every template converts one little-endian record in place to the
// machine's byte order (and back: the same call converts both ways, except
// for EngineMessages and _CHESS_SET_HEADER, which read counts they have just
// converted and so convert only from file order) and returns the address
// just past it; a null record gives null. The stored layouts are packed:
// each field directly follows the one before it.
//
// Records that hold run-time addresses in memory (the move's annotation
// texts, a player's personality and engine link) are never written by
// converting the in-memory record: saved games use the field-by-field forms
// of game_records.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Stored sizes of the game's records.
inline constexpr std::size_t kStoredChessMoveV7Size = 54;  // the template's part of a 60-byte slot
inline constexpr std::size_t kStoredPlayerSize = 4576;
inline constexpr std::size_t kStoredPlayerV8Size = 4500;
inline constexpr std::size_t kStoredPlayerV7Size = 276;
inline constexpr std::size_t kStoredEnginePostSize = 2072;
inline constexpr std::size_t kStoredEngineStatSize = 2068;
inline constexpr std::size_t kStoredTimeControlSize = 44;
inline constexpr std::size_t kStoredTimeControlV7Size = 44;
inline constexpr std::size_t kStoredTimeControlTSize = 36;
inline constexpr std::size_t kStoredPersonalitySize = 3104;

// Stored sizes of the other records.
inline constexpr std::size_t kStoredPositionSize = 70;           // sPosition
inline constexpr std::size_t kStoredCompleteMoveSize = 3;        // COMPLETE_MOVE
inline constexpr std::size_t kStoredDBInfoSize = 48;             // DB_INFO
inline constexpr std::size_t kStoredDBHeaderSize = 64;           // sDBHeader
inline constexpr std::size_t kStoredGameHeaderSize = 80;         // sGameHeader
inline constexpr std::size_t kStoredPlayerInfoSize = 48;         // sPlayerInfo
inline constexpr std::size_t kStoredMessageEntrySize = 13;       // message_struct_type
inline constexpr std::size_t kStoredDatFileHeaderSize = 32;      // _DATFILE_HEADER
inline constexpr std::size_t kStoredDatFileItemSize = 80;        // _DATFILE_ITEM
inline constexpr std::size_t kStoredTournamentSize = 116;        // _TOURNAMENT
inline constexpr std::size_t kStoredTournamentPlayerSize = 3188; // _TOURN_PLAYER
inline constexpr std::size_t kStoredTournamentGameSize = 8;      // _TOURN_GAME
inline constexpr std::size_t kStoredBoardSetSize = 1568;         // _BOARD
inline constexpr std::size_t kStoredPieceSetSize = 388;          // _PIECE_SET
inline constexpr std::size_t kStoredChessSetNameSize = 160;      // one name entry of the chess-set tables
inline constexpr std::size_t kStoredChessSetHeaderSize = 24;     // _CHESS_SET_HEADER as stored

// The header of the chess-set tables as the program holds it: the 24 stored
// bytes (three counts and three 4-byte slots whose stored values mean
// nothing), then the addresses of the three tables, which no 4-byte slot can
// hold on this machine. The caller fills the addresses (null: no table)
// before converting the header.
struct _CHESS_SET_HEADER {
  std::uint32_t boardCount;
  std::uint32_t pieceSetCount;
  std::uint32_t nameCount;
  std::uint32_t storedSlots[3];
  void* boards;     // boardCount _BOARD records
  void* pieceSets;  // pieceSetCount _PIECE_SET records
  void* names;      // nameCount entries of kStoredChessSetNameSize bytes
};
static_assert(offsetof(_CHESS_SET_HEADER, boards) == kStoredChessSetHeaderSize,
              "the table addresses follow the stored header");

// The game's records.
void* CHESSMOVE_ByteSwapFunc(void* record, long depth);
void* CHESSMOVE_V7_ByteSwapFunc(void* record, long depth);
void* _PLAYER_ByteSwapFunc(void* record, long depth);
void* _PLAYER_V8_ByteSwapFunc(void* record, long depth);
void* _PLAYER_V7_ByteSwapFunc(void* record, long depth);
void* _ENGINE_POST_ByteSwapFunc(void* record, long depth);
void* _ENGINE_STAT_ByteSwapFunc(void* record, long depth);
void* _TIME_CONTROL_ByteSwapFunc(void* record, long depth);
void* _TIME_CONTROL_V7_ByteSwapFunc(void* record, long depth);
void* TimeControl_t_ByteSwapFunc(void* record, long depth);
void* PGNIndexType_ByteSwapFunc(void* record, long depth);
void* _PERSONALITY_ByteSwapFunc(void* record, long depth);

// The game database.
void* sPosition_ByteSwapFunc(void* record, long depth);
void* sMove_ByteSwapFunc(void* record, long depth);
void* COMPLETE_MOVE_ByteSwapFunc(void* record, long depth);
void* DB_INFO_ByteSwapFunc(void* record, long depth);
void* sDBHeader_ByteSwapFunc(void* record, long depth);
void* sGameHeader_ByteSwapFunc(void* record, long depth);
void* sPlayerInfo_ByteSwapFunc(void* record, long depth);

// Raw bytes: one byte, nothing converted; applied with a count to step over
// a run of raw data.
void* DoNotSwap_ByteSwapFunc(void* record, long depth);

// Opening books.
void* BOOKMOVE_ByteSwapFunc(void* record, long depth);
// A comment: 6 (4 for the older form) bytes and then as many text bytes as
// the length byte at offset 4 (2) says.
void* _BOOKCOMMENT_ByteSwapFunc(void* record, long depth);
void* _OLD_BOOKCOMMENT_ByteSwapFunc(void* record, long depth);

// Message units: a cell index (a count and that many words) and an entry.
void* EngineMessages_ByteSwapFunc(void* record, long depth);
void* message_struct_type_ByteSwapFunc(void* record, long depth);

// Data archives.
void* _DATFILE_HEADER_ByteSwapFunc(void* record, long depth);
void* _DATFILE_ITEM_ByteSwapFunc(void* record, long depth);

// Tournament files.
void* _TOURNAMENT_ByteSwapFunc(void* record, long depth);
void* _TOURN_PLAYER_ByteSwapFunc(void* record, long depth);
void* _TOURN_GAME_ByteSwapFunc(void* record, long depth);

// Chess-set tables. The header's template converts the three counts, then
// each table whose address is set and whose count is not 0; it takes a
// _CHESS_SET_HEADER and covers its 24 stored bytes.
void* _BOARD_ByteSwapFunc(void* record, long depth);
void* _PIECE_SET_ByteSwapFunc(void* record, long depth);
void* _CHESS_SET_HEADER_ByteSwapFunc(void* record, long depth);
