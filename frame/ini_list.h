// A list of strings kept in one section of an ini file: the entry numbered
// n is the key "<prefix><n>" (numbers from 1, gaps allowed; an empty value
// is no entry, at most 199 characters are read), and "<prefix>_highnumber"
// holds the highest number in use. The online buddy and ignore lists keep
// their names this way. Texts compare without regard to case.
#pragma once

#include <string>

class INI_LIST;

struct INI_LIST_NODE {
  virtual ~INI_LIST_NODE() = default;
  INI_LIST* list = nullptr;
  INI_LIST_NODE* previous = nullptr;
  INI_LIST_NODE* next = nullptr;
  int number = 0;
  std::string text;
};

class INI_LIST {
 public:
  // Keeps the three names; loads the list when load is non-zero.
  INI_LIST(const char* file, const char* section, const char* prefix, int load);
  virtual ~INI_LIST();
  INI_LIST(const INI_LIST&) = delete;
  INI_LIST& operator=(const INI_LIST&) = delete;

  // Drops every entry and reads the section again (nothing when a name is
  // empty). Only the keys present are read, whatever the high number says.
  void load();
  // The entry with that text, or null.
  INI_LIST_NODE* lookup(const char* text) const;
  // Calls back with (text, data) for each entry in number order until the
  // callback answers 0.
  void enumerate(int (*callback)(const char* text, void* data), void* data) const;
  // Adds the text under the lowest free number (with write, also to the
  // file, and the high number when it grows): non-zero, or 0 when the text
  // is there already.
  int add(const char* text, int write);
  // Removes the entry with that text; a removed high number falls to the
  // entry before it (with write, the file follows).
  void remove(const char* text, int write);

  int highNumber() const { return highNumber_; }
  INI_LIST_NODE* first() const { return head_; }

 private:
  void clear();
  std::string keyOf(int number) const;
  std::string highNumberKey() const;
  void insertInOrder(INI_LIST_NODE* node);

  std::string file_, section_, prefix_;
  int highNumber_ = 0;
  INI_LIST_NODE* head_ = nullptr;
};
