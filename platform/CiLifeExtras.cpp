/*
 * Reads and changes the status of iChat and the playback of iTunes by sending Apple events to the
 * running processes. Each request first finds its process in the process list, then goes through
 * SendEvent; status questions are decoded by ReadEnumeration. Static flags remember which changes
 * succeeded, so that the restoring calls, SetiChatToAvailable and PlayiTunes, undo only what was
 * done here. They therefore depend on an earlier SetiChatMessage, SetiChatToAway or PauseiTunes
 * and otherwise change nothing.
 */
#include "CiLifeExtras.h"

#include <algorithm>
#include <cstring>

#include "AppleEvents.h"

namespace {

constexpr FourCharCode kCoreSuite = 0x636F7265;    // 'core'
constexpr FourCharCode kGetData = 0x67657464;      // 'getd'
constexpr FourCharCode kSetData = 0x73657464;      // 'setd'
constexpr FourCharCode kiTunesSuite = 0x686F6F6B;  // 'hook', also iTunes' creator
constexpr FourCharCode kPause = 0x50617573;        // 'Paus'
constexpr FourCharCode kPlayPause = 0x506C5073;    // 'PlPs'
constexpr OSType kApplicationType = 0x4150504C;    // 'APPL'
constexpr DescType kEnumeration = 0x656E756D;      // 'enum'
constexpr DescType kUnicodeText = 0x75747874;      // 'utxt'
constexpr DescType kText = 0x54455854;             // 'TEXT'
constexpr long kLongestStatusMessage = 512;        // bytes of UTF-16

// The parameters of each event, in the Apple-event build notation.
constexpr const char* kGetStatus = "'----':obj { form:'prop', want:type('prop'), seld:type('stat'), from:'null'() }";
// In these setters '----' names the property to change, with 'null'() making the application
// itself its container, and data carries the new value as an enumeration code.
constexpr const char* kSetAvailable =
    "data:'aval','----':obj { form:'prop', want:type('prop'), seld:type('stat'), from:'null'() }";
constexpr const char* kSetAway =
    "data:'away','----':obj { form:'prop', want:type('prop'), seld:type('stat'), from:'null'() }";
constexpr const char* kSetOffline =
    "data:'offl','----':obj { form:'prop', want:type('prop'), seld:type('stat'), from:'null'() }";
constexpr const char* kGetMessage = "'----':obj { form:'prop', want:type('prop'), seld:type('smsg'), from:'null'() }";
// The @ stands for the text descriptor, so this is the one parameter string sent with a text
// argument.
constexpr const char* kSetMessage =
    "data:TEXT(@),'----':obj { form:'prop', want:type('prop'), seld:type('smsg'), from:'null'() }";
constexpr const char* kSetEmptyMessage =
    "data:\"\",'----':obj { form:'prop', want:type('prop'), seld:type('smsg'), from:'null'() }";
constexpr const char* kGetPlayerState =
    "'----':obj { form:'prop', want:type('prop'), seld:type('pPlS'), from:'null'() }";

constexpr FourCharCode kStatusAvailable = 0x6176616C;  // 'aval'
constexpr FourCharCode kStatusAway = 0x61776179;       // 'away'
constexpr FourCharCode kStatusIdle = 0x69646C65;       // 'idle'
constexpr FourCharCode kStatusOffline = 0x6F66666C;    // 'offl'
constexpr FourCharCode kPlayerStopped = 0x6B505353;    // 'kPSS'
constexpr FourCharCode kPlayerPlaying = 0x6B505350;    // 'kPSP'
constexpr FourCharCode kPlayerForwarding = 0x6B505346;  // 'kPSF'
constexpr FourCharCode kPlayerRewinding = 0x6B505352;   // 'kPSR'
constexpr FourCharCode kPlayerPaused = 0x6B505370;      // 'kPSp'

// The process after `process` whose information can be read; false at the
// end of the list.
bool NextReadableProcess(ProcessSerialNumber& process, ProcessInfoRec& info, Str255 name) {
  while (GetNextProcess(&process) == noErr) {
    // The record is cleared for each process so that no pointer or value is left over from the
    // previous one. The length and the name buffer must be set before the call; the name arrives
    // in the caller's buffer.
    info = ProcessInfoRec{};
    info.processInfoLength = sizeof info;
    info.processName = name;
    if (GetProcessInformation(&process, &info) == noErr) return true;
  }
  return false;
}

}  // namespace

const char* const CiLifeExtras::iChatAppName = "iChat";
// The message read from iChat by the latest SetiChatMessage; it keeps its former value when the
// read fails or the answer is not Unicode text.
CString CiLifeExtras::mOriginalStatusMessage;
bool CiLifeExtras::mWeSetiChatStatusMessage = false;
bool CiLifeExtras::mWeSetIChatToAway = false;
bool CiLifeExtras::mWePausediTunes = false;

bool CiLifeExtras::IsiChatRunning(ProcessSerialNumber* process) {
  // Starting from kNoProcess makes GetNextProcess return the first process in the list.
  ProcessSerialNumber candidate{0, kNoProcess};
  ProcessInfoRec info;
  Str255 name;
  while (NextReadableProcess(candidate, info, name)) {
    // The process manager gives the name as a Mac Roman Pascal string, hence the explicit
    // encoding; letter case is ignored.
    if (CString(name, kCFStringEncodingMacRoman).EqualNoCase(CString(iChatAppName))) {
      if (process != nullptr) *process = candidate;
      return true;
    }
  }
  return false;
}

bool CiLifeExtras::FindiTunes(ProcessSerialNumber* process) {
  ProcessSerialNumber candidate{0, kNoProcess};
  ProcessInfoRec info;
  Str255 name;
  while (NextReadableProcess(candidate, info, name)) {
    // Matched by file type and creator instead of by name, so a renamed application is still
    // found.
    if (info.processType == kApplicationType && info.processSignature == kiTunesSuite) {
      if (process != nullptr) *process = candidate;
      return true;
    }
  }
  return false;
}

// Returns the first error from building the text descriptor or sending. The descriptor made here
// is disposed of here, while the reply belongs to the caller, who must start it as a null
// descriptor: when the text cannot be built it is left untouched and is still disposed of.
OSStatus CiLifeExtras::SendEvent(const ProcessSerialNumber& process, FourCharCode eventClass, FourCharCode eventID,
                                 const char* parameters, const CString* text, AEDesc* reply) {
  AEDesc data{typeNull, nullptr};
  if (text != nullptr) {
    const char* bytes = text->GetNarrow();
    const OSErr made = AECreateDesc(kText, bytes, static_cast<long>(std::strlen(bytes)), &data);
    if (made != noErr) return made;
  }
  const OSErr sent = HostSendAppleEvent(&process, eventClass, eventID, parameters, &data, reply);
  AEDisposeDesc(&data);
  return sent;
}

// The direct object of the answer as an enumeration; 0 when the question
// failed or the answer is something else.
FourCharCode CiLifeExtras::ReadEnumeration(const ProcessSerialNumber& process, const char* parameters) {
  AEDesc reply{typeNull, nullptr};
  FourCharCode value = 0;
  if (SendEvent(process, kCoreSuite, kGetData, parameters, nullptr, &reply) == noErr &&
      reply.descriptorType == kEnumeration && AEGetDescDataSize(&reply) == sizeof value) {
    AEGetDescData(&reply, &value, sizeof value);
  }
  AEDisposeDesc(&reply);
  return value;
}

// The process is written only when iChat is found, even if its state then proves unknown.
iChatState CiLifeExtras::GetCurrentiChatState(ProcessSerialNumber* process) {
  ProcessSerialNumber found;
  if (!IsiChatRunning(&found)) return kiChatNotRunning;
  if (process != nullptr) *process = found;
  switch (ReadEnumeration(found, kGetStatus)) {
    case kStatusAvailable: return kiChatAvailable;
    case kStatusAway: return kiChatAway;
    case kStatusIdle: return kiChatIdle;
    case kStatusOffline: return kiChatOffline;
    default: return kiChatStateUnknown;
  }
}

OSStatus CiLifeExtras::SetiChatState(iChatState state) {
  ProcessSerialNumber process;
  if (!IsiChatRunning(&process)) return paramErr;
  // Idle can be reported but not set: it and the remaining states leave parameters null and give
  // paramErr without an event being sent.
  const char* parameters = state == kiChatAvailable ? kSetAvailable
                           : state == kiChatAway    ? kSetAway
                           : state == kiChatOffline ? kSetOffline
                                                    : nullptr;
  if (parameters == nullptr) return paramErr;
  return SendEvent(process, kCoreSuite, kSetData, parameters, nullptr, nullptr);
}

// The message is taken by value because SetiChatToAvailable passes mOriginalStatusMessage, which
// is overwritten below before the message is sent.
void CiLifeExtras::SetiChatMessage(CString message) {
  ProcessSerialNumber process;
  if (!IsiChatRunning(&process)) return;
  AEDesc reply{typeNull, nullptr};
  if (SendEvent(process, kCoreSuite, kGetData, kGetMessage, nullptr, &reply) == noErr &&
      reply.descriptorType == kUnicodeText) {
    unsigned short units[kLongestStatusMessage / 2];
    // The limit counts bytes and the string counts UTF-16 units: an answer of 600 bytes is cut to
    // 512, giving 256 units, exactly the buffer's length.
    const long size = std::min(AEGetDescDataSize(&reply), kLongestStatusMessage);
    AEGetDescData(&reply, units, size);
    mOriginalStatusMessage = CString(units, size / 2);
  }
  AEDisposeDesc(&reply);
  const OSStatus sent = message.IsEmpty()
                            ? SendEvent(process, kCoreSuite, kSetData, kSetEmptyMessage, nullptr, nullptr)
                            : SendEvent(process, kCoreSuite, kSetData, kSetMessage, &message, nullptr);
  if (sent == noErr) mWeSetiChatStatusMessage = true;
}

OSStatus CiLifeExtras::SetiChatToAway() {
  const iChatState state = GetCurrentiChatState(nullptr);
  // A user who is already away or offline is left so, and the flag stays as it was, so this call
  // gives SetiChatToAvailable no reason to bring them online.
  if (state != kiChatAvailable && state != kiChatIdle) return state;
  const OSStatus result = SetiChatState(kiChatAway);
  if (result == noErr) mWeSetIChatToAway = true;
  return result;
}

void CiLifeExtras::SetiChatToAvailable() {
  if (mWeSetiChatStatusMessage) {
    SetiChatMessage(mOriginalStatusMessage);
    // Cleared after the call, since SetiChatMessage sets the flag again when it succeeds.
    mWeSetiChatStatusMessage = false;
  }
  if (mWeSetIChatToAway) {
    SetiChatState(kiChatAvailable);
    mWeSetIChatToAway = false;
  }
}

// iChat keeps no preferences on this system, so the user has no away
// messages of their own: the list holds "Away" alone, as it does on the Mac
// when the preference is missing.
CStringList CiLifeExtras::GetiChatCustomAwayMessages() { return CStringList{CString("Away")}; }

iTunesState CiLifeExtras::GetCurrentiTunesState(ProcessSerialNumber* process) {
  ProcessSerialNumber found;
  if (!FindiTunes(&found)) return kiTunesNotRunning;
  if (process != nullptr) *process = found;
  switch (ReadEnumeration(found, kGetPlayerState)) {
    case kPlayerStopped: return kiTunesStopped;
    // Winding counts as playing, so PauseiTunes acts during it too.
    case kPlayerPlaying:
    case kPlayerForwarding:
    case kPlayerRewinding: return kiTunesPlaying;
    case kPlayerPaused: return kiTunesPaused;
    default: return kiTunesStateUnknown;
  }
}

void CiLifeExtras::PauseiTunes() {
  ProcessSerialNumber process;
  // The process is filled in whenever iTunes was found, which a playing state implies, so it is
  // valid below.
  if (GetCurrentiTunesState(&process) != kiTunesPlaying) return;
  if (SendEvent(process, kiTunesSuite, kPause, "", nullptr, nullptr) == noErr) mWePausediTunes = true;
}

void CiLifeExtras::PlayiTunes() {
  ProcessSerialNumber process;
  const iTunesState state = GetCurrentiTunesState(&process);
  // The event sent below toggles playback, so it must not reach a player that is already playing:
  // it would pause it. Music that was not paused by PauseiTunes stays as the user left it.
  if ((state != kiTunesStopped && state != kiTunesPaused) || !mWePausediTunes) return;
  SendEvent(process, kiTunesSuite, kPlayPause, "", nullptr, nullptr);
  mWePausediTunes = false;
}
