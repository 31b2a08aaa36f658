// What the IVA's files share: the living handles, the ini switches, the
// clean-up of a handle's parts.
#pragma once

#include <cstdint>

#include "iva.h"

inline constexpr std::uint32_t kIvaSampleRate = 22050;

// The living handles: made by the start operations, forgotten when freed.
void ivaRemember(_IVA* iva);
void ivaForget(_IVA* iva);
// A [debug] key of the current user's ini (1 by default).
int ivaDebugSwitch(const char* key);
// Frees the command list (filled nodes and the empty tail).
void ivaFreeCommands(_IVA_PREPROCESS* state);
// Frees the stream, deletes its file and frees the state.
void ivaFreePreprocess(_IVA_PREPROCESS* state);
// Calls the handle's callback with the event (nothing without one).
void ivaNotify(_IVA* iva, int event);
// Forgets and frees the handle.
void ivaFreeHandle(_IVA* iva);
// The task of list `list` with the IVA's id, or null.
_TASK* ivaFindTask(int list, std::int32_t id);
