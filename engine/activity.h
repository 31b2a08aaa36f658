// Positional terms read from the attack tables: piece mobility with the
// danger it makes around the enemy king, space, king safety and opening
// rules. Each writes its raw white and black values into Edat.
#pragma once

#include <cstdint>

#include "board.h"

// Fills the mobility's look-up tables from the square-safety and the
// attacker-count tables; ScanInit calls it once those are built.
void ActivityInit();
// Edat 11 and 12 (white and black mobility), 13 and 14 (danger around the
// white and the black king). Fatal without attack tables.
void Activity(const posi* p);
// Edat 16 and 17: white and black space.
void Space(const posi* p);
// Edat 19 and 20: white and black king safety. Reads Edat 13 and 14, so it
// runs after Activity.
void NewKingVal(const posi* p);
// The opening rules' value, white minus black.
int32_t OpenVal(const posi* p);
// The shelter pattern of a colour's pawns on a wing (queen_side 0: the king
// side), with its king and bishop squares.
int et_de(const posi* p, int colour, int queen_side);
