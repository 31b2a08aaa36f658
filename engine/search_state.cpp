/*
 * Defines the root counters, zero until the root loops set them.
 */
#include "search.h"

int RootvMaxd = 0;
int RootvFuld = 0;
int RootvCur = 0;
int RootvMax = 0;
int RootvWin = 0;
