// Where the chess library's wording comes from. The library holds no words of
// its own: every phrase is a message of the current message unit, found by
// message id and two selector bytes, and the texts of dialogs and message
// boxes are string resources of the game's resource modules. The teaching
// subsystem (message units) and the frame (string resources) install their
// services here at start-up; until then every text is empty.
#pragma once

#include <cstddef>

// The longest phrase the library reads from a message unit, with its NUL.
inline constexpr std::size_t kMessageTextSize = 1024;
// Room for one string resource, with its NUL.
inline constexpr std::size_t kStringResourceSize = 1024;

// The message units: phrases by id and two selectors.
class MessageUnitService {
 public:
  virtual ~MessageUnitService() = default;
  // Makes the loaded unit of that name current for every later message.
  virtual void selectUnit(const char* name) = 0;
  // Writes the phrase of message id under the two selectors into out
  // (capacity bytes, cut to fit, always terminated); the empty text when the
  // current unit has none.
  virtual void getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) = 0;
};

// The string resources of the resource modules.
class StringResourceService {
 public:
  virtual ~StringResourceService() = default;
  // Writes the text of string resource id of module (null: the application
  // module) into out, cut to fit and terminated; the empty text when missing.
  virtual void getString(const void* module, unsigned id, char* out, std::size_t capacity) = 0;
};

// Installs the service every later call reads from; null removes it. The
// caller keeps ownership and keeps the service alive while it is installed.
void eInstallMessageUnitService(MessageUnitService* service);
void eInstallStringResourceService(StringResourceService* service);

// The name of the message unit that holds the library's texts ("ENGMESS");
// the text writers make it current before they read messages.
extern char eMessageUnitName[20];

// Makes the named unit current (nothing without a service).
void eSelectMessageUnit(const char* name);
// The phrase of message id under the two selectors, written into out
// (capacity bytes); empty without a service. Returns out.
char* eGetMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity);
// The text of a string resource, written into out (capacity bytes); empty
// without a service. Returns out.
char* eGetStringResource(const void* module, unsigned id, char* out, std::size_t capacity);
