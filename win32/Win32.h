// The Win32 interface of the emulation, as the game code includes it.
#pragma once

#include "WinCOM.h"
#include "WinKernel.h"
#include "WinMessages.h"
#include "WinTypes.h"
