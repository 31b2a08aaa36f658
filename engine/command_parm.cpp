// "qv_parm": the host sets the personality's parameters by name.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command.h"
#include "output.h"
#include "personality.h"
#include "search.h"

namespace {

// The echo reply, cut where the host's reply line ends (OutX cuts it too).
class Echo {
 public:
  Echo() { text_[0] = '\0'; }
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    const size_t length = std::strlen(text_);
    va_list args;
    va_start(args, format);
    std::vsnprintf(text_ + length, sizeof text_ - length, format, args);
    va_end(args);
  }
  const char* text() const { return text_; }

 private:
  char text_[kCmdBuffSize * 2];
};

// The value's leading decimal digits, as atoi reads them, held to 32 bits.
int32_t ReadValue(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// One name=value item. A value outside the slot's range is held to it; the
// echo gives the value set.
void SetItem(const PersonName& entry, const char* value, Echo* echo) {
  if (value != nullptr) {
    const int32_t read = ReadValue(value);
    Person.slot[entry.primary] = PersonClamp(entry.primary, read);
    if (entry.secondary >= 0) Person.slot[entry.secondary] = PersonClamp(entry.secondary, read);
  }
  echo->Add(" %s=%d", entry.name, Person.slot[entry.primary]);
}

}  // namespace

void ExeQv_parm(char** args) {
  Echo echo;
  for (char** item = args + 1; (*item)[0] != '\0'; ++item) {
    char* value = std::strchr(*item, '=');
    if (value != nullptr) *value++ = '\0';
    if (std::strcmp(*item, "default") == 0) {
      PersonDefault();
      echo.Add(" default");
    } else if (const PersonName* entry = PersonFind(*item)) {
      SetItem(*entry, value, &echo);
    } else {
      echo.Add(" %s=?", *item);
    }
  }
  OutX("qv_parm%s", echo.text());
  Person.slot[kTableValid] = 1;
  if (const char* report = EngineAlloc(Person.slot[kTts])) OutMess("%s\n", report);
}
