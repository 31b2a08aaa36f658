// The accessors of a game's information block: its tags, players, result
// and the game's user comment.
#pragma once

#include <cstdint>

#include "game_info_block.h"

struct tag_GAME;

// Results of a game as the information block's callers use them (the whole
// set of status codes belongs to the game's status judgements).
inline constexpr std::int32_t kResultNone = 0;
inline constexpr std::int32_t kResultDraw = 9;
inline constexpr std::int32_t kResultBlackWon = 10;
inline constexpr std::int32_t kResultWhiteWon = 11;

// Side argument of the per-player accessors: 1 is White, any other value
// Black.
inline constexpr int kInfoWhite = 1;

// The accessors take the game and do nothing (null, or 0) for a null game
// or text. A setter cuts a text to its field (size less one characters).
GAME_INFO* getGameInfo(tag_GAME* game);
// Zeroes the block (the annotation slots without freeing them), then the
// signature text, the end-of-file mark, version 9 and today's date; the
// game's result becomes 0.
void gameInfoInit(tag_GAME* game);
// Copies the block, giving dst its own copies of src's annotation texts
// (dst's own texts are not freed). False, with dst's annotation slots null,
// when memory runs out.
bool gameInfoCopy(GAME_INFO* dst, const GAME_INFO* src);
void gameInfoAnnotationFree(tag_GAME* game);

// The title, with the characters that cannot stand in a file name (\ : * ?
// " < > |, control bytes and bytes from 0x80 up, except the letters and
// marks 0x8A, 0x9A, 0x9C, 0x9F, 0xA1, 0xB6 and 0xBF to 0xFF) made hyphens.
void setGameInfoTitle(tag_GAME* game, const char* text);
const char* getGameInfoTitle(tag_GAME* game);
void setGameInfoPlace(tag_GAME* game, const char* text);
const char* getGameInfoPlace(tag_GAME* game);
void setGameInfoEvent(tag_GAME* game, const char* text);
const char* getGameInfoEvent(tag_GAME* game);
void setGameInfoRound(tag_GAME* game, const char* text);
const char* getGameInfoRound(tag_GAME* game);
void setGameInfoDate(tag_GAME* game, const char* text);
const char* getGameInfoDate(tag_GAME* game);
void setGameInfoScoring(tag_GAME* game, const char* text);
// At most 3 (ECO) or 31 (annotator) characters; an empty text leaves the
// field as it was.
void setGameInfoECO(tag_GAME* game, const char* text);
const char* getGameInfoECO(tag_GAME* game);
void setGameInfoAnnotator(tag_GAME* game, const char* text);
const char* getGameInfoAnnotator(tag_GAME* game);
// These three setters write the text over the start of the field (the rest
// stays) and return the field.
char* setGameInfoPlayerELO(tag_GAME* game, int side, const char* text);
const char* getGameInfoPlayerELO(tag_GAME* game, int side);
char* setGameInfoPlayerTitle(tag_GAME* game, int side, const char* text);
const char* getGameInfoPlayerTitle(tag_GAME* game, int side);
char* setGameInfoPlayerCountry(tag_GAME* game, int side, const char* text);
const char* getGameInfoPlayerCountry(tag_GAME* game, int side);
// The player's name (its first 32 bytes cleared first).
void setGameInfoPlayerName(tag_GAME* game, int side, const char* name);
// The name, or the generic name of string resource 224 for a hidden player;
// the generic name lives until the next call.
const char* getGameInfoPlayerName(tag_GAME* game, int side);
// Stores the low byte of type, sign-extended, as the player's type.
void setGameInfoPlayerType(tag_GAME* game, int side, int type);
void setGameInfoResult(tag_GAME* game, std::int32_t code);
std::int32_t getGameInfoResult(tag_GAME* game);
// The user comment of the game (annotation 0): set frees the old text and
// keeps a copy (false when memory runs out, the old text kept); get gives
// "" when there is none.
bool setGameInfoAnnotation(tag_GAME* game, const char* text);
const char* getGameInfoAnnotation(tag_GAME* game);
