// The Win32 interface of the emulation, as the game code includes it.
#pragma once

#include "WinCOM.h"
#include "WinDialogs.h"
#include "WinFiles.h"
#include "WinFixedAnswers.h"
#include "WinFonts.h"
#include "WinGDI.h"
#include "WinKernel.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinModules.h"
#include "WinProfile.h"
#include "WinRegions.h"
#include "WinRegistry.h"
#include "WinClasses.h"
#include "WinServices.h"
#include "WinTypes.h"
