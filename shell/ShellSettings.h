// The names of the shell's settings (values of the game key and of the
// layers' configuration keys) and of its command-line switches.
#pragma once

namespace shell {

// Values under the game key (the property 'regk', below HKEY_CURRENT_USER).
inline constexpr const char* kRegValueCGScreenshotName = "CGScreenshotName";
// The string is the name as stored in the registry, while the constant's name lives in the code
// alone. Renaming a constant is harmless; changing its string makes the shell miss a value that
// was saved under the old one.
inline constexpr const char* kRegValuePauseOnSuspend = "PauseOnSuspend";
inline constexpr const char* kRegValuePauseTimersOnSuspend = "PauseTimersOnSuspend";
inline constexpr const char* kRegValuePauseSoundOnSuspend = "PauseSoundOnSuspend";
inline constexpr const char* kRegValuePauseMoviesOnSuspend = "PauseMoviesOnSuspend";
inline constexpr const char* kRegValueRestoreResOnSuspend = "RestoreResOnSuspend";
inline constexpr const char* kRegValueRestoreMouseOnSuspend = "RestoreMouseOnSuspend";
inline constexpr const char* kRegValueShowAssertAlerts = "ShowAssertAlerts";
inline constexpr const char* kRegValueFullScreen = "FullScreen";
inline constexpr const char* kRegValuePauseiTunes = "PauseiTunes";
inline constexpr const char* kRegValueSetiChatAway = "SetiChatAway";
// The stored name lacks the Set that the constant carries, unlike the entry above, so look for
// iChatAwayMessage in the registry.
inline constexpr const char* kRegValueSetiChatAwayMessage = "iChatAwayMessage";
// The advanced options panel saves this text after taking out the one-shot arguments, so what is
// stored there is the remainder, joined again with single spaces.
inline constexpr const char* kRegValueGameCommandLine = "GameCommandLine";
// A flag beside the text rather than a part of it. With the flag off the panel still stores the
// text, but counts the command line as having no arguments when it decides whether a relaunch is
// needed.
inline constexpr const char* kRegValueGameUseCommandLine = "GameUseCommandLine";
// Holds a language code as a DWORD, not the position in the language menu, so the stored choice
// survives a change in which languages are installed.
inline constexpr const char* kRegValueLanguage = "Language";
inline constexpr const char* kRegValueGameOptionsDialogShown = "GameOptionsDialogShown";
inline constexpr const char* kRegValueGameOptionsDialogShouldShow = "GameOptionsDialogShouldShow";
inline constexpr const char* kRegValueGameOptionsDialogLastTab = "GameOptionsDialogLastTab";
// The d in Updated belongs to the stored name in this entry and the two after it.
inline constexpr const char* kRegValueSoftwareUpdatedCanCheck = "SoftwareUpdatedCanCheck";
inline constexpr const char* kRegValueSoftwareUpdatedAskedUser = "SoftwareUpdatedAskedUser";
inline constexpr const char* kRegValueSoftwareUpdatedLastChecked = "SoftwareUpdatedLastChecked";
inline constexpr const char* kRegValueUseUpgrader = "UseUpgrader";
inline constexpr const char* kRegValueTimer = "Timer";
inline constexpr const char* kRegValueGameVersion = "GameVersion";
// The four screen values are stored under one-letter endings, W, H, D and R, which the constants
// spell out.
inline constexpr const char* kRegValueScreenWidth = "ScreenW";
inline constexpr const char* kRegValueScreenHeight = "ScreenH";
inline constexpr const char* kRegValueScreenDepth = "ScreenD";
inline constexpr const char* kRegValueRefreshRate = "ScreenR";
inline constexpr const char* kRegValueUseDesktopRes = "UseDesktopRes";
inline constexpr const char* kRegValueUseDesktopDepth = "UseDesktopDepth";
inline constexpr const char* kRegValueRunEvenIfNotEnoughVRAM = "RunEvenIfNotEnoughVRAM";
inline constexpr const char* kRegValueScreenGamma = "Gamma";
inline constexpr const char* kRegValueScreenEnableGammaAdjust = "GammaAdjust";
inline constexpr const char* kRegValueCardVendorID = "CardVendorID";
inline constexpr const char* kRegValueCardDeviceID = "CardDeviceID";
inline constexpr const char* kRegValueCardRenderer = "CardRenderer";
inline constexpr const char* kRegValueUseVBO = "UseVBO";
inline constexpr const char* kRegValueUsePLVP = "UsePLVP";
inline constexpr const char* kRegValueUseCOpenGLTexture = "UseCOpenGLTexture";

// The DirectX layer's configuration keys and the values the shell writes.
inline constexpr const char* kDirect3DConfigKey = "Software\\Vexilon\\Direct3D\\Config";
// The doubled backslashes are C++ escapes; the path itself has single ones.
inline constexpr const char* kDirectDrawConfigKey = "Software\\Vexilon\\DirectDraw\\Config";
inline constexpr const char* kD3DUseCorrectTransformations = "UseCorrectTransformations";
inline constexpr const char* kD3DFSAALevel = "FSAALevel";
inline constexpr const char* kDDrawBlankAllScreens = "BlankAllScreens";
inline constexpr const char* kDDrawFadeOnFullScreen = "FadeOnFullScreen";
inline constexpr const char* kDDrawPickedDevice = "PickedDevice";

// Switches.
inline constexpr const char* kCmdLineShowTestPanel = "-showtestpanel";
// The leading dash matters. The program's main function passes over arguments that begin with one
// when it gathers the documents to open, so a switch without it would be taken for a file name.
inline constexpr const char* kCmdLineTestDialogs = "-testdialogs";
inline constexpr const char* kCmdLineNoMonitorSwitch = "-nomonitorswitch";
// The switch shortens the word to permis, and the memory switch below likewise says mem; the
// constants' names are not what a user types.
inline constexpr const char* kCmdLineNoPermissionsCheck = "-nopermischeck";
inline constexpr const char* kCmdLineNoCPUCheck = "-nocpucheck";
inline constexpr const char* kCmdLineNoMemoryCheck = "-nomemcheck";
inline constexpr const char* kCmdLineNoVRAMCheck = "-novramcheck";
inline constexpr const char* kCmdLineNoLowVRAMWarning = "-nolowvramwarning";
inline constexpr const char* kCmdLineDebugIgnoreSuspend = "-debugignoresuspend";

// The one-shot registry arguments, written by the advanced options panel.
inline constexpr const char* kCmdLineOneShotPrefix = "-setreg_";
// This marker and the three below include the opening quote but not the closing one.
inline constexpr const char* kCmdLineOneShotKey = "key=\"";
inline constexpr const char* kCmdLineOneShotName = "name=\"";
inline constexpr const char* kCmdLineOneShotValue = "value=\"";
inline constexpr const char* kCmdLineOneShotType = "type=\"";
// This and the next are plain words, not registry paths like the configuration keys above.
inline constexpr const char* kCmdLineOneShotD3DKey = "d3d";
inline constexpr const char* kCmdLineOneShotDDrawKey = "ddraw";
// The advanced options panel has a write branch for data, string, integer and double settings. A
// further type name needs a branch there too, as a type without one is answered with
// ERROR_INVALID_PARAMETER and nothing is written.
inline constexpr const char* kCmdLineTypeNameData = "data";
inline constexpr const char* kCmdLineTypeNameString = "string";
inline constexpr const char* kCmdLineTypeNameInteger = "integer";
inline constexpr const char* kCmdLineTypeNameDouble = "double";

// Results of the start-up steps.
inline constexpr int kResultRequirementFailed = -27;
// These results are all below zero and differ from each other, so none can be mistaken for 0,
// which main treats as a run without an error to print.
inline constexpr int kResultPermissionFailed = -54;
// The same number as the Mac's userCanceledErr.
inline constexpr int kResultUserCancelled = -128;
inline constexpr int kResultNoMenuBar = -192;
// The same number as the Carbon event result eventNotHandledErr.
inline constexpr int kEventNotHandled = -9874;

}  // namespace shell
