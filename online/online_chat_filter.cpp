#include "online_chat_filter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "WinFiles.h"
#include "WinServices.h"
#include "player_services.h"

namespace {

#include "chat_words.inc"

struct WordLists {
  std::vector<std::string> builtIn;
  std::vector<std::string> user;
};
WordLists gLists;
constexpr DWORD kShareRead = 1;

void LoadBuiltInWords() {
  for (const char* const* scrambled = kBuiltInWords; **scrambled != '\0'; ++scrambled) {
    std::string word(*scrambled);
    for (char& c : word) c = static_cast<char>(static_cast<unsigned char>(c) ^ kBuiltInWordKey);
    gLists.builtIn.push_back(std::move(word));
  }
}

// The whole file, or nothing when it cannot be opened, is empty, larger
// than the limit or cannot be read whole.
bool ReadWordFile(const char* path, std::string& bytes) {
  const HANDLE file = CreateFileA(path, GENERIC_READ, kShareRead, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The size's high word is not reported: a file larger than 4 GiB shows
  // its low word, so nothing may follow the bytes read.
  const DWORD size = Wyndle::GetFileSize(file, nullptr);
  bool read = size != INVALID_FILE_SIZE && size != 0 && size <= kMaxWordListBytes;
  if (read) {
    bytes.resize(size);
    DWORD got = 0;
    char more = 0;
    DWORD extra = 0;
    read = ReadFile(file, bytes.data(), size, &got, nullptr) != FALSE && got == size &&
           ReadFile(file, &more, 1, &extra, nullptr) != FALSE && extra == 0;
  }
  if (CloseHandle(file) == FALSE) read = false;
  if (!read) bytes.clear();
  return read;
}

// Each run of bytes ended by CR or LF is a word (a last line without its
// line end is not); a word ends at a NUL byte inside it.
void TakeUserWords(const std::string& bytes) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    std::string word(bytes.c_str() + start, std::min(i - start, std::strlen(bytes.c_str() + start)));
    start = i + 1;
    if (word.empty()) continue;
    CharLowerA(word.data());
    gLists.user.push_back(std::move(word));
  }
}

std::string DefaultWordFile() {
  const std::string folder = playerServices().userFolder();
  if (!folder.empty()) {
    const std::string inUserFolder = folder + "\\" + kWordListFileName;
    if (GetFileAttributesA(inUserFolder.c_str()) != INVALID_FILE_ATTRIBUTES) return inUserFolder;
  }
  return kWordListFileName;
}

bool Contains(const std::string& padded, const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](const std::string& word) { return std::strstr(padded.c_str(), word.c_str()) != nullptr; });
}

}  // namespace

int LoadWordList(const char* file) {
  gLists = {};
  LoadBuiltInWords();
  const std::string path = file != nullptr ? file : DefaultWordFile();
  std::string bytes;
  if (!ReadWordFile(path.c_str(), bytes)) return 0;
  TakeUserWords(bytes);
  return 1;
}

int LoadWordListFromBytes(const char* bytes, std::size_t size) {
  gLists = {};
  LoadBuiltInWords();
  if (bytes == nullptr || size == 0 || size > kMaxWordListBytes) return 0;
  TakeUserWords(std::string(bytes, size));
  return 1;
}

int BannedString(const char* text, std::size_t length) {
  if (gLists.builtIn.empty() || text == nullptr || length == 0) return 0;
  std::string padded;
  padded.reserve(length + 2);
  padded += ' ';
  padded.append(text, length);
  padded += ' ';
  for (char& c : padded) {
    if (c == '\0' || std::isspace(static_cast<unsigned char>(c)) != 0) c = ' ';
  }
  CharLowerA(padded.data());
  return Contains(padded, gLists.builtIn) || Contains(padded, gLists.user) ? 1 : 0;
}

std::size_t BuiltInWordCount() { return gLists.builtIn.size(); }
std::size_t UserWordCount() { return gLists.user.size(); }
