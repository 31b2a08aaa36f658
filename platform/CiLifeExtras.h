// Politeness towards the user's chat and music applications while the game
// runs in front: the chat status set to away with a message of the game's
// choosing, the music paused; both undone later, but only where the game
// made the change itself. The applications are talked to with Apple events
// sent to their running processes; nothing happens when one is not running.
#pragma once

#include "CString.h"
#include "AEDataModel.h"
#include "Processes.h"

// The chat status as this class reports and sets it.
enum iChatState : SInt32 {
  kiChatStateUnknown = 0,  // the question failed, or the answer was another code
  kiChatNotRunning = 1,
  kiChatAvailable = 2,     // "aval"
  kiChatAway = 3,          // "away"
  kiChatIdle = 4,          // "idle"
  kiChatOffline = 5,       // "offl"
};

// The music player's state as GetCurrentiTunesState reports it.
enum iTunesState : SInt32 {
  kiTunesStateUnknown = 0,
  kiTunesNotRunning = 1,
  kiTunesStopped = 2,  // "kPSS"
  kiTunesPlaying = 3,  // "kPSP", also fast-forwarding "kPSF" and rewinding "kPSR"
  kiTunesPaused = 4,   // "kPSp"
};

class CiLifeExtras {
 public:
  // Whether a process named "iChat" (ignoring case) runs; its serial number
  // is stored when the pointer is not null.
  static bool IsiChatRunning(ProcessSerialNumber* process);
  static iChatState GetCurrentiChatState(ProcessSerialNumber* process);
  // -50 when iChat is not running or the state cannot be set (only
  // available, away and offline can); else the result of sending it.
  static OSStatus SetiChatState(iChatState state);
  // Keeps the message shown before and shows this one.
  static void SetiChatMessage(CString message);
  // From available or idle to away (remembering that the game did it):
  // the result of setting; in any other state nothing changes and the state
  // read is returned.
  static OSStatus SetiChatToAway();
  // Puts back what the game changed, and forgets that it changed it.
  static void SetiChatToAvailable();
  // "Away", then the user's own away messages from iChat's preferences.
  static CStringList GetiChatCustomAwayMessages();

  static iTunesState GetCurrentiTunesState(ProcessSerialNumber* process);
  // Pauses the music when it plays (remembering that the game did it).
  static void PauseiTunes();
  // Plays again what the game paused, when it is stopped or paused now.
  static void PlayiTunes();

  static const char* const iChatAppName;
  static CString mOriginalStatusMessage;
  static bool mWeSetiChatStatusMessage;
  static bool mWeSetIChatToAway;
  static bool mWePausediTunes;

 private:
  static bool FindiTunes(ProcessSerialNumber* process);
  static OSStatus SendEvent(const ProcessSerialNumber& process, FourCharCode eventClass, FourCharCode eventID,
                            const char* parameters, const CString* text, AEDesc* reply);
  static FourCharCode ReadEnumeration(const ProcessSerialNumber& process, const char* parameters);
};
