// The preparing task: one brace group per idle turn, commands timed by the
// voice before them, voice items rendered into the stream file.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "WinFiles.h"
#include "WinResources.h"
#include "chess_board.h"
#include "cursors.h"
#include "data_slots.h"
#include "environment.h"
#include "game_list.h"
#include "game_memory.h"
#include "game_time.h"
#include "iva.h"
#include "iva_internal.h"
#include "iva_script.h"
#include "main_loop.h"
#include "status_panes.h"
#include "task_lists.h"
#include "wave_files.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

constexpr int kPreparingText = 10148;
constexpr int kCoachWindow = 4;
constexpr std::uint32_t kMp3Rate = 500;
// Four '0' characters, not four zero bytes as in kRawTag; RenderVoice accepts both as plain
// samples.
constexpr char kLooseTag[4] = {'0', '0', '0', '0'};
constexpr char kRawTag[4] = {0, 0, 0, 0};
constexpr char kAdpcmTag[4] = {'A', 'D', 'P', 'C'};

_IVA_PREPROCESS* StateOf(void* iva) {
  auto* handle = static_cast<_IVA*>(iva);
  return handle != nullptr ? handle->preprocess : nullptr;
}

void ShowCursors(int id) {
  curSetCursor(hWndApp, id);
  if (HWND window = mwGetWindow(kCoachWindow)) curSetCursor(window, id);
}

// Counts up from the game time until a name is free: if stream_1f.wav exists, stream_20.wav is
// tried next. This only picks the name; the file is made by the first append.
void ChooseStreamPath(_IVA_PREPROCESS& state) {
  const char* folder = envGetUsersPath();
  std::uint32_t time = getGameTime();
  do {
    std::snprintf(state.streamPath, sizeof state.streamPath, "%s\\stream_%x.wav", folder != nullptr ? folder : ".",
                  time++);
  } while (GetFileAttributesA(state.streamPath) != INVALID_FILE_ATTRIBUTES);
}

_IVA_COMMAND* NewNode() { return new (std::nothrow) _IVA_COMMAND{}; }

// The list ends in an empty node. A command fills that node and hangs a new empty one behind it,
// so both allocations come first: if either fails, the command is dropped and the list stays
// whole.
void AddCommand(_IVA_PREPROCESS& state, const std::string& text) {
  _IVA_COMMAND* node = state.tail;
  _IVA_COMMAND* next = NewNode();
  char* copy = new (std::nothrow) char[text.size() + 1];
  if (next == nullptr || copy == nullptr) {
    delete next;
    delete[] copy;
    return;
  }
  std::memcpy(copy, text.c_str(), text.size() + 1);
  // A wait delays what follows it, not itself, so it is added only after this due time is set.
  // With 2000 ms of voice so far, "D:500" is due at 2000 and the next command at 2500.
  node->due = state.audioTime + state.pendingWait;
  node->text = copy;
  node->next = next;
  if (state.first == nullptr) state.first = node;
  state.last = node;
  state.tail = next;
  ++state.count;
  std::uint32_t wait = 0;
  if (ivaWaitOf(text, wait)) state.pendingWait += wait;
}

// Appends samples to the stream file; whether they are in it.
bool AppendSamples(_IVA_PREPROCESS& state, const void* samples, std::uint32_t bytes) {
  if (envNoSound() != 0 || bytes == 0) return false;
  // The file is created by the first append that succeeds. After a failure streamWritten is still
  // 0, so the next item tries to create it again.
  const int create = state.streamWritten == 0 ? 1 : 0;
  if (soundAppendRawToWaveFile(samples, bytes, state.streamPath, create) == 0) return false;
  state.streamWritten = 1;
  return true;
}

// Waits run alongside the voice and do not postpone it. After 2000 ms of voice, a "D:500" and
// another 1000 ms of voice, the next command is due at 3000, not 3500.
void AddVoiceTime(_IVA_PREPROCESS& state, std::uint32_t bytes, std::uint32_t rate) {
  state.audioTime += ivaDurationOf(bytes, rate);
  state.pendingWait = 0;
  state.voiceFlag = 1;
}

// An item as the data slots give it.
struct VoiceItem {
  void* data = nullptr;
  std::uint32_t tag = 0;
  std::uint32_t stored = 0;
  std::uint32_t unpacked = 0;
  ~VoiceItem() { memFree_rel(data); }
  bool Load(const std::string& name, int slot) {
    return loadDataFileItem(name.c_str(), slot, &data, &tag, &stored, &unpacked, 0) != 0 && data != nullptr;
  }
  bool TagIs(const char (&kind)[4]) const { return std::memcmp(&tag, kind, 4) == 0; }
};

// Tries the item as .mp3 and then as .raw in the IVA's own slot. The buzz takes its place only
// when that slot is ready; otherwise the item is left out and adds no time.
bool LoadVoice(const _IVA_PREPROCESS& state, const std::string& name, VoiceItem& item) {
  if (item.Load(name + ".mp3", state.type) || item.Load(name + ".raw", state.type)) return true;
  if (dataFileReady(state.type) == 0) return false;
  return item.Load("buzz.mp3", dataslot::kSets) || item.Load("buzz.raw", dataslot::kSets);
}

// Renders and times one voice item. Uncompressed and ADPCM items (the data
// slots decode those to samples) go into the stream and are timed by their
// samples; a wave image brings its own header, which is not sound. Kinds
// that cannot be rendered as samples here (MP3, "IMAP") get no time, so
// that the commands after them never run ahead of the words.
void RenderVoice(_IVA_PREPROCESS& state, const std::string& name) {
  std::uint32_t silence = 0;
  if (ivaDelayOf(name, silence)) {
    // Doubling after the division keeps the byte count even, as 16-bit samples need: 1000 ms give
    // 22050 samples and 44100 bytes, which ivaDurationOf turns back into 1000 ms.
    const std::uint32_t bytes = 2 * static_cast<std::uint32_t>(std::uint64_t{silence} * kIvaSampleRate / 1000);
    std::string zeros(bytes, '\0');
    AppendSamples(state, zeros.data(), bytes);
    // The time is added whether or not the samples were written, so the commands keep their
    // schedule when sound is off. The same holds for the recorded items below.
    AddVoiceTime(state, bytes, kIvaSampleRate);
    return;
  }
  VoiceItem item;
  if (!LoadVoice(state, name, item)) return;
  const bool samples = item.TagIs(kLooseTag) || item.TagIs(kRawTag) || item.TagIs(kAdpcmTag);
  if (!samples) return;
  const auto* bytes = static_cast<const std::uint8_t*>(item.data);
  // An ADPCM item arrives already decoded, so its length is the unpacked size; for the others the
  // stored size is the length.
  std::uint32_t size = item.TagIs(kAdpcmTag) ? item.unpacked : item.stored;
  if (size >= kWaveHeaderSize && std::memcmp(bytes, "RIFF", 4) == 0) {
    bytes += kWaveHeaderSize;
    size -= kWaveHeaderSize;
  }
  // Drops an odd last byte, so that what is appended after it still starts on a whole 16-bit
  // sample.
  size &= ~1u;
  AppendSamples(state, bytes, size);
  AddVoiceTime(state, size, kIvaSampleRate);
}

void HandleGroup(_IVA_PREPROCESS& state, const IvaGroup& group) {
  switch (group.kind) {
    case IvaGroup::kVoice:
      // With voices switched off an item adds no time, so the commands after it fall due as if it
      // were not in the script.
      if (ivaDebugSwitch("DoIVAAudio") == 0) {
        state.voiceFlag = 0;
        return;
      }
      RenderVoice(state, group.text);
      return;
    case IvaGroup::kCommand: AddCommand(state, group.text); return;
    case IvaGroup::kMalformedVoice:
    case IvaGroup::kNone: return;
  }
}

// The result 1 ends the task, while 0 from the execute function asks for another turn.
int Finished() {
  enableTaskExecution(0);
  return 1;
}

}  // namespace

int preprocessIVATaskInit(_IVA* iva, int type, const char* script, int hook) {
  if (iva == nullptr || script == nullptr) return 0;
  ShowCursors(kBusyCursor);
  auto* state = new (std::nothrow) _IVA_PREPROCESS{};
  const std::size_t length = std::strlen(script);
  char* copy = new (std::nothrow) char[length + 1];
  if (state == nullptr || copy == nullptr) {
    delete state;
    delete[] copy;
    ShowCursors(kArrowCursor);
    return 0;
  }
  std::memcpy(copy, script, length + 1);
  // The task works on its own copy, since it runs long after this call returns. The state owns the
  // copy and parse only points into it.
  state->script = copy;
  state->parse = copy;
  state->goOn = 1;
  state->hook = hook;
  state->type = type;
  iva->preprocess = state;
  if ((type != ivatype::kNoArchive && requireDatFile(type, 1) == nullptr) || (state->tail = NewNode()) == nullptr) {
    // From here on the state owns its parts, so it is freed as a whole. The handle's pointer is
    // cleared first so that it never refers to freed memory; the handle itself is left to the
    // caller.
    iva->preprocess = nullptr;
    ivaFreePreprocess(state);
    ShowCursors(kArrowCursor);
    return 0;
  }
  ChooseStreamPath(*state);
  const _TASK task{kIvaPreprocessTaskId, kIvaTaskClass, 0, preprocessIVATaskOnExecute, preprocessIVATaskOnTerminate, iva};
  state->task = taskAdd(0, &task);
  if (state->task == nullptr) {
    iva->preprocess = nullptr;
    ivaFreePreprocess(state);
    ShowCursors(kArrowCursor);
    return 0;
  }
  if (type != ivatype::kSpokenMoves) {
    char text[256] = "";
    if (hInstApp != nullptr) LoadStringA(hInstApp, kPreparingText, text, sizeof text);
    statSetPaneText(0, text);
  }
  enableTaskExecution(1);
  return 1;
}

int preprocessIVATaskOnExecute(void* iva, int /*notFirst*/) {
  _IVA_PREPROCESS* state = StateOf(iva);
  if (state == nullptr || state->parse == nullptr) return Finished();
  const std::string_view script(state->script);
  std::size_t at = static_cast<std::size_t>(state->parse - state->script);
  if (at >= script.size()) return Finished();
  // Text outside braces costs a turn of its own. For "ab{H:e4}" the first turn moves to index 2,
  // the second handles the group, and the third finds the end at 8.
  if (script[at] != '{') {
    at = ivaNextGroup(script, at);
    state->parse = state->script + at;
    if (at >= script.size()) return Finished();
    return state->stop != 0 ? Finished() : 0;
  }
  IvaGroup group;
  at = ivaReadGroup(script, at, group);
  state->parse = state->script + at;
  HandleGroup(*state, group);
  return state->stop != 0 ? Finished() : 0;
}

void preprocessIVATaskOnTerminate(void* iva) {
  auto* handle = static_cast<_IVA*>(iva);
  _IVA_PREPROCESS* state = StateOf(iva);
  if (state == nullptr) return;
  state->task = nullptr;
  // The script can go now because each command holds its own copy of its text.
  delete[] state->script;
  state->script = nullptr;
  state->parse = nullptr;
  curSetCursor(hWndApp, kArrowCursor);
  ChessBoard* board = envGetCurrentBoard();
  if (board != nullptr) board->SetHandCursor(false);
  if (state->type != ivatype::kSpokenMoves) statClear();
  tag_GAME* game = getCurrentGame();
  // When playing starts, the handle and its state live on with the playing task, so nothing is
  // freed. In all other cases both are freed here, the state first.
  if (state->goOn != 0 && board != nullptr && game != nullptr && doIVATaskInit(handle, board, game) != 0) return;
  ivaFreePreprocess(state);
  handle->preprocess = nullptr;
  ivaFreeHandle(handle);
}

int preprocessIVATaskEnd(_IVA* iva) {
  if (!ivaIsLive(iva) || iva->preprocess == nullptr) return 0;
  // Cleared before the task is removed, so that preprocessIVATaskOnTerminate frees the handle
  // instead of starting to play it.
  iva->preprocess->goOn = 0;
  ivaNotify(iva, ivaevent::kEnded);
  const _TASK key{kIvaPreprocessTaskId, kIvaTaskClass, 0, nullptr, nullptr, iva};
  if (ivaFindTask(0, kIvaPreprocessTaskId) == nullptr) return 0;
  taskRemove(0, &key);
  enableTaskExecution(0);
  return 1;
}

// Frees the filled nodes only. The count stops the walk before the empty tail, which stays in
// place and can take new commands.
int preprocessIVATaskFreeUpEmbeddedCommands(_IVA_PREPROCESS* state) {
  if (state == nullptr) return 0;
  _IVA_COMMAND* node = state->first;
  for (std::int32_t i = 0; i < state->count && node != nullptr; ++i) {
    _IVA_COMMAND* next = node->next;
    delete[] node->text;
    delete node;
    node = next;
  }
  state->first = state->last = nullptr;
  state->count = 0;
  return 1;
}

// The buffer must have room for kIvaLongestName characters and the closing zero. Only W items
// count, not Z, and the name is left empty when there is none.
int preprocessIVAGetWaveFileName(const char* script, char* name) {
  if (name == nullptr) return 0;
  name[0] = '\0';
  if (script == nullptr) return 0;
  const std::string_view text(script);
  // Goes on from just behind the brace and not behind the group, so a W item nested in a command
  // is found too.
  for (std::size_t at = ivaNextGroup(text, 0); at < text.size(); at = ivaNextGroup(text, at + 1)) {
    if (at + 1 < text.size() && (text[at + 1] == 'W' || text[at + 1] == 'w')) {
      IvaGroup group;
      ivaReadGroup(text, at, group);
      if (group.kind != IvaGroup::kVoice) continue;
      std::memcpy(name, group.text.c_str(), group.text.size() + 1);
      return 1;
    }
  }
  return 0;
}
