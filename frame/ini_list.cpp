/*
 * Keeps a doubly linked list of numbered texts in step with one section of an ini file. Loading
 * goes through the key names found in the section, picks out the numbered ones and links each text
 * in at its place. The list stays in ascending number order, and add and remove rely on that to
 * find a free number or the next highest one. Changes reach the file only when the caller passes a
 * non-zero write.
 */
#include "ini_list.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "WinProfile.h"

namespace {

constexpr int kTextSize = 200;  // 199 characters and the NUL
constexpr std::size_t kMostDigits = 10;  // the digits of the largest int

bool SameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Every key name of the section, however many there are.
std::vector<std::string> KeysOf(const std::string& section, const std::string& file) {
  std::vector<char> names(4096);
  for (;;) {
    const DWORD length = GetPrivateProfileStringA(section.c_str(), nullptr, "", names.data(),
                                                  static_cast<DWORD>(names.size()), file.c_str());
    // A buffer too small for all the names makes the call answer its size less 2, so only a
    // smaller answer proves the list whole; otherwise the buffer doubles and the section is read
    // again.
    if (length + 2 < names.size()) break;
    names.resize(names.size() * 2);
  }
  std::vector<std::string> keys;
  // The names lie end to end, each closed by a NUL, and an empty name ends them.
  for (const char* key = names.data(); *key != '\0'; key += keys.back().size() + 1) keys.emplace_back(key);
  return keys;
}

}  // namespace

INI_LIST::INI_LIST(const char* file, const char* section, const char* prefix, int load)
    : file_(file != nullptr ? file : ""), section_(section != nullptr ? section : ""),
      prefix_(prefix != nullptr ? prefix : "") {
  // The parameter hides the method of the same name, hence this->.
  if (load != 0) this->load();
}

INI_LIST::~INI_LIST() { clear(); }

// Leaves highNumber_ alone; load resets it separately.
void INI_LIST::clear() {
  while (head_ != nullptr) {
    INI_LIST_NODE* next = head_->next;
    delete head_;
    head_ = next;
  }
}

std::string INI_LIST::keyOf(int number) const { return prefix_ + std::to_string(number); }

std::string INI_LIST::highNumberKey() const { return prefix_ + "_highnumber"; }

// Stops at the last node with a smaller number: 3 put into 1, 2, 4 goes between 2 and 4. With no
// smaller one the node becomes the head.
void INI_LIST::insertInOrder(INI_LIST_NODE* node) {
  node->list = this;
  INI_LIST_NODE* before = nullptr;
  for (INI_LIST_NODE* at = head_; at != nullptr && at->number < node->number; at = at->next) before = at;
  node->previous = before;
  node->next = before != nullptr ? before->next : head_;
  if (node->next != nullptr) node->next->previous = node;
  (before != nullptr ? before->next : head_) = node;
}

void INI_LIST::load() {
  clear();
  highNumber_ = 0;
  if (file_.empty() || section_.empty() || prefix_.empty()) return;
  highNumber_ = static_cast<int>(GetPrivateProfileIntA(section_.c_str(), highNumberKey().c_str(), 0, file_.c_str()));
  // The keys present, not every number up to the high number: a damaged
  // high number of two thousand million would otherwise take hours.
  for (const std::string& key : KeysOf(section_, file_)) {
    // The high number's own key passes this prefix test, but the "_" after the prefix fails the
    // digit test below.
    if (key.size() <= prefix_.size() || strncasecmp(key.c_str(), prefix_.c_str(), prefix_.size()) != 0) continue;
    const std::string digits = key.substr(prefix_.size());
    // A leading zero is refused so that each number has one spelling: "7" counts, "07" does not.
    // Ten digits at most also keep the value well inside a long long.
    if (digits[0] == '0' || digits.size() > kMostDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const long long number = std::atoll(digits.c_str());
    // The upper bound is an int, so the narrowing below loses nothing.
    if (number < 1 || number > highNumber_) continue;
    char text[kTextSize] = "";
    GetPrivateProfileStringA(section_.c_str(), key.c_str(), "", text, sizeof text, file_.c_str());
    if (text[0] == '\0') continue;
    bool taken = false;
    for (INI_LIST_NODE* at = head_; at != nullptr; at = at->next) taken = taken || at->number == number;
    // Of two keys with the same number, the one met first in the section stays.
    if (taken) continue;
    auto* node = new INI_LIST_NODE;
    node->number = static_cast<int>(number);
    node->text = text;
    insertInOrder(node);
  }
}

INI_LIST_NODE* INI_LIST::lookup(const char* text) const {
  if (text == nullptr) return nullptr;
  for (INI_LIST_NODE* at = head_; at != nullptr; at = at->next) {
    if (SameText(at->text, text)) return at;
  }
  return nullptr;
}

// The next link is read after the callback returns, so the callback must not remove the entry it
// was given.
void INI_LIST::enumerate(int (*callback)(const char* text, void* data), void* data) const {
  if (callback == nullptr) return;
  for (INI_LIST_NODE* at = head_; at != nullptr; at = at->next) {
    if (callback(at->text.c_str(), data) == 0) return;
  }
}

int INI_LIST::add(const char* text, int write) {
  if (text == nullptr || lookup(text) != nullptr) return 0;
  // 1 when free, else the number after the run of numbers from 1.
  int number = 1;
  // Works because the list is in order: 1, 2, 4 gives 3, and 2, 3 gives 1.
  for (INI_LIST_NODE* at = head_; at != nullptr && at->number == number; at = at->next) ++number;
  auto* node = new INI_LIST_NODE;
  node->number = number;
  node->text = text;
  insertInOrder(node);
  if (write != 0) {
    WritePrivateProfileStringA(section_.c_str(), keyOf(number).c_str(), text, file_.c_str());
    // Compared before the member is raised below; filling a gap leaves the stored high number as
    // it is.
    if (number > highNumber_) {
      WritePrivateProfileStringA(section_.c_str(), highNumberKey().c_str(), std::to_string(number).c_str(),
                                 file_.c_str());
    }
  }
  if (number > highNumber_) highNumber_ = number;
  return 1;
}

void INI_LIST::remove(const char* text, int write) {
  INI_LIST_NODE* node = lookup(text);
  if (node == nullptr) return;
  const bool wasHighest = node->number == highNumber_;
  // The order makes the previous node the next highest: removing 5 from 1, 2, 5 leaves 2, and
  // removing the last entry leaves 0.
  if (wasHighest) highNumber_ = node->previous != nullptr ? node->previous->number : 0;
  if (write != 0) {
    if (wasHighest) {
      // An emptied key is no entry: the profile calls keep no key deletion.
      const std::string high = highNumber_ != 0 ? std::to_string(highNumber_) : std::string();
      WritePrivateProfileStringA(section_.c_str(), highNumberKey().c_str(), high.empty() ? nullptr : high.c_str(),
                                 file_.c_str());
    }
    WritePrivateProfileStringA(section_.c_str(), keyOf(node->number).c_str(), nullptr, file_.c_str());
  }
  (node->previous != nullptr ? node->previous->next : head_) = node->next;
  if (node->next != nullptr) node->next->previous = node->previous;
  delete node;
}
