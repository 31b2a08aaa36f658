#include "game_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CFUUID.h"
#include "engine_link_events.h"

namespace {

GameServices neutralServices;
GameServices* installedServices = &neutralServices;

struct GameStringEntry {
  int id;
  const char* text;
};

// The game model's texts; the application's resource module may word them
// otherwise.
constexpr GameStringEntry kGameStrings[] = {
    {gamestring::kSavedGameSignature, "Quorvin Saved Game"},
    {gamestring::kHiddenPlayerName, "Opponent"},
    {gamestring::kCannotCreateFile, "Cannot create the file"},
    {gamestring::kCannotWriteFile, "Cannot write the whole file"},
    {gamestring::kFileTooShort, "Too short for a saved game:"},
    {gamestring::kFileDamaged, "Not a saved game of a known version, or damaged:"},
    {gamestring::kNoMemoryForFile, "Not enough memory to read"},
    {gamestring::kFileNotWrittenCompletely, "The file was not written completely:"},
};

std::uint32_t bigEndianWord(const std::uint8_t* bytes, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

void* GameServices::allocate(std::size_t size) { return std::calloc(1, size); }

void GameServices::release(void* block) { std::free(block); }

std::string GameServices::stringResource(int id) { return gameStringText(id); }

bool GameServices::newGuid(GUID& id) {
  CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
  if (uuid == nullptr) return false;
  const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
  CFRelease(uuid);
  const std::uint8_t* raw = &bytes.byte0;
  // The text form of both is the same: the first three groups are numbers.
  id.Data1 = bigEndianWord(raw, 4);
  id.Data2 = static_cast<std::uint16_t>(bigEndianWord(raw + 4, 2));
  id.Data3 = static_cast<std::uint16_t>(bigEndianWord(raw + 6, 2));
  std::memcpy(id.Data4, raw + 8, sizeof id.Data4);
  return true;
}

void GameServices::reportError(int messageId, const std::string& detail) {
  std::fprintf(stderr, "%s %s.\n", stringResource(messageId).c_str(), detail.c_str());
}

void GameServices::engineLinkEnded(const EngineLinkEnd& end) {
  if (end.kind == PipeEndKind::kFatalLine) std::fprintf(stderr, "%s\n", end.text);
}

GameServices& gameServices() { return *installedServices; }

GameServices* setGameServices(GameServices* services) {
  GameServices* previous = installedServices;
  installedServices = services != nullptr ? services : &neutralServices;
  return previous;
}

const char* gameStringText(int id) {
  for (const GameStringEntry& entry : kGameStrings)
    if (entry.id == id) return entry.text;
  return "";
}

void* gameAllocate(std::size_t size) { return gameServices().allocate(size); }

void gameRelease(void* block) { gameServices().release(block); }

char* gameCopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(gameAllocate(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}
