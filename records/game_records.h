// The stored forms of a game's players in saved games, written and read
// field by field: the in-memory player holds addresses (its personality and
// engine link) where the stored record has 4-byte slots, which are written
// as 0 and ignored on reading. Older versions of the saved game kept fewer
// of the player's fields; their readers take what those records hold.
#pragma once

#include <cstdint>

#include "byte_swap_templates.h"
#include "game_and_player_records.h"

// Writes the player as the kStoredPlayerSize-byte stored record.
void storePlayer(const tag_PLAYER& player, std::uint8_t* out);
// Reads every stored field into the player; its personality and engine
// become null (the caller has freed what they held). The name is ended
// within its field, whatever the bytes hold.
void loadPlayer(const std::uint8_t* in, tag_PLAYER& player);
// The version-8 record (kStoredPlayerV8Size bytes): only the name, type,
// role, userData and blindfold are taken.
void loadPlayerV8(const std::uint8_t* in, tag_PLAYER& player);
// The version-7 record (kStoredPlayerV7Size bytes): type, role, userData and
// the name.
void loadPlayerV7(const std::uint8_t* in, tag_PLAYER& player);
