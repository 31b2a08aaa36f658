// Stand-ins for what the board window calls in parts that are not built
// yet; each goes when its owner lands. Owners: the classroom and kids room
// (their set-up modes).
#pragma once

#include "WinTypes.h"


// Neither room is in its set-up mode.
bool classInSetupMode();
bool kidsInSetupMode();
