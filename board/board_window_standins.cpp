/*
 * Both set-up queries answer a constant false and keep no state.
 */
#include "board_window_standins.h"

bool classInSetupMode() { return false; }
bool kidsInSetupMode() { return false; }
