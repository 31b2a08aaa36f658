// Building the library's texts in caller-provided buffers: a bounded writer
// that never writes past its buffer and remembers when it had to drop text,
// and the placeholder substitution of message formats. Message texts come
// from data files, so a format is never handed to printf: only "%s", "%d",
// "%i", "%u", "%02d" (a number zero-padded to two digits) and "%%" are
// understood, each taking the next argument, and any other "%" sequence is
// copied as it stands.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

class PhraseText {
 public:
  // Starts an empty text in out (capacity bytes, NUL included).
  PhraseText(char* out, std::size_t capacity);

  void put(char c);
  void put(const char* text);
  void putNumber(int value);
  // The number zero-padded to at least two digits ("05").
  void putTwoDigits(int value);
  // The square's algebraic name ("a8" ... "h1").
  void putSquare(int square);
  // Appends message id of the current message unit.
  void putMessage(unsigned id, int selector1, int selector2);
  // Appends format with its placeholders replaced by the arguments.
  struct Argument {
    Argument(const char* text) : text(text ? text : "") {}
    Argument(int number) : number(number) {}
    const char* text = nullptr;  // null for a number
    int number = 0;
  };
  void putFormatted(const char* format, std::initializer_list<Argument> arguments);

  // Calls a library writer that writes from its output position (its last two
  // parameters are the output and its capacity) at the end of this text and
  // takes what it wrote into the text. The writer runs even when no room is
  // left, since some writers also keep state (the active diagram overlays).
  template <class Writer, class... Args>
  void call(Writer writer, Args... args) {
    if (capacity_ == 0) return;
    writer(args..., out_ + length_, capacity_ - length_);
    length_ += std::strlen(out_ + length_);
  }

  char* text() const { return out_; }
  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  // The last character, NUL when empty.
  char last() const { return length_ ? out_[length_ - 1] : '\0'; }
  // True once something did not fit.
  bool truncated() const { return truncated_; }

 private:
  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool truncated_ = false;
};

// Ends text before its last "{" when no "}" follows it: a text cut to fit
// its buffer keeps no half of an embedded command. Returns text.
char* eDropOpenCommand(char* text);
// Copies text into out (capacity bytes), cut to fit without leaving half a
// command; returns out.
char* eCopyTextCut(const char* text, char* out, std::size_t capacity);
