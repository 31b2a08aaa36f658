/*
 * Chooses and starts the sound for a chess move or another event. moveSound may first speak why a
 * move is illegal; otherwise the user's sound setting decides between silence, a beep, a spoken
 * move and a wave file. eventSoundForMove turns the move's flags into an event number, and
 * eventSound plays the file of that number. Speech needs its data file, and in moveSound the wave
 * files stand in when that is absent.
 */
#include "event_sounds.h"

#include <string>

#include "WinSound.h"
#include "data_slots.h"
#include "environment.h"
#include "move_sentences.h"
#include "startup_standins.h"
#include "why_not_move.h"

namespace {

// The position is the event number, so a name put in the middle shifts those after it.
constexpr const char* kEventSoundFiles[kEventSoundCount] = {
    "wmove.wav", "bmove.wav",   "check.wav",    "mate.wav",     "capture.wav",  "castle.wav",   "promo.wav", "draw.wav",
    "bell.wav",  "illegal.wav", "chattell.wav", "announce.wav", "gamechal.wav", "buddy.wav",    "close.wav"};

// SND_FILENAME, SND_ASYNC and SND_NODEFAULT: a missing file stays silent, and eventSound can try
// its second folder.
constexpr DWORD kFileAsyncNoDefault = 0x20003;
constexpr DWORD kAliasAsync = 0x81;
constexpr std::uint16_t kIllegalMove = 0xFFFF;
constexpr std::uint16_t kMateFlag = 0x400;
constexpr std::uint16_t kCheckFlag = 0x80;
constexpr std::uint16_t kPromotionKinds = 0x7;
constexpr std::uint16_t kCaptureFlags = 0x8 | 0x100;
constexpr std::uint16_t kCastlingFlags = 0x10 | 0x20;
constexpr std::uint8_t kWhite = 0x10;
constexpr int kSpokenInstruction = 5;
constexpr std::size_t kExplanationSize = 536;
constexpr std::size_t kSpokenMoveSize = 256;

namespace soundtype {
constexpr int kNone = 0;
constexpr int kBeep = 1;
constexpr int kSpoken = 2;
constexpr int kEventSounds = 3;
}  // namespace soundtype

bool Play(const std::string& path) { return PlaySoundA(path.c_str(), nullptr, kFileAsyncNoDefault) != FALSE; }

bool SpokenMovesPresent() { return dataFileReady(dataslot::kSpokenMoves) != 0; }

int Speak(const char* text) {
  stopIVAImmediately();
  return startIVAWithoutHook(kSpokenInstruction, text) != nullptr ? 1 : 0;
}

}  // namespace

const char* eventSoundFileName(int n) { return n >= 0 && n < kEventSoundCount ? kEventSoundFiles[n] : nullptr; }

int eventSound(int n) {
  const char* file = eventSoundFileName(n);
  const char* folder = envGetExePath();
  if (file == nullptr || folder == nullptr) return 0;
  if (Play(std::string(folder) + "\\Sounds\\" + file)) return 1;
  return Play(std::string(folder) + "\\" + file) ? 1 : 0;
}

// The order of the tests is the rank of the sounds, one per move. The illegal value 0xFFFF has
// every flag bit set, so it must be tested first. Flags 0x188, a check that also captures, give
// kCheck; 0x9, a promotion that captures, gives kPromotion.
int eventSoundForMove(std::uint16_t flags, std::uint8_t side) {
  if (flags == kIllegalMove) return eventsound::kIllegal;
  if ((flags & kMateFlag) != 0) return eventsound::kMate;
  if ((flags & kCheckFlag) != 0) return eventsound::kCheck;
  if ((flags & kPromotionKinds) != 0) return eventsound::kPromotion;
  if ((flags & kCaptureFlags) != 0) return eventsound::kCapture;
  if ((flags & kCastlingFlags) != 0) return eventsound::kCastling;
  return side == kWhite ? eventsound::kWhiteMoved : eventsound::kBlackMoved;
}

// A caller's text must hold 536 bytes; it is filled just when the reason for an illegal move is
// spoken, which happens whatever the wave setting is.
int moveSound(const CHESSMOVE& move, const Board88Type& board, std::uint8_t side, char* text) {
  if (envIsAppActive() == 0) return 0;
  char local[kExplanationSize] = "";
  char* explanation = text != nullptr ? text : local;
  if (move.flags == kIllegalMove && envGetSound_UseIllegalVoice() != 0 && SpokenMovesPresent()) {
    stopIVAImmediately();
    eWhyNotMove(board, side, move.from, move.to, explanation, kExplanationSize);
    startIVAWithoutHook(kSpokenInstruction, explanation);
    return 1;
  }
  switch (envGetSound_WaveType()) {
    case soundtype::kNone: return 0;
    case soundtype::kBeep:
      if (PlaySoundA("ChessBeep", nullptr, kAliasAsync) == FALSE) MessageBeep(0);
      return 1;
    case soundtype::kSpoken:
      if (SpokenMovesPresent()) {
        moveSoundVoice(move, board, side);
        return 1;
      }
      [[fallthrough]];
    case soundtype::kEventSounds: eventSound(eventSoundForMove(move.flags, side)); return 1;
    default: return 1;
  }
}

int moveSoundVoice(const CHESSMOVE& move, const Board88Type& board, std::uint8_t side) {
  if (move.flags == kIllegalMove) {
    stopIVAImmediately();
    return eventSound(eventsound::kIllegal);
  }
  char spoken[kSpokenMoveSize] = "";
  eMoveToVoiceGivenNotation(board, side, move, envGetNotation(), 1, 1, spoken, sizeof spoken);
  return Speak(spoken);
}

// Ignores the wave setting. The result 1 means that the application is active, not that something
// was spoken.
int lastmoveSoundPlayVoice(const CHESSMOVE& move, const Board88Type& board, std::uint8_t side) {
  if (envIsAppActive() == 0) return 0;
  if (SpokenMovesPresent()) moveSoundVoice(move, board, side);
  return 1;
}
