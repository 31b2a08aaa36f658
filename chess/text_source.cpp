// The installed text services and the library's calls into them.
#include "text_source.h"

namespace {

MessageUnitService* messageUnits = nullptr;
StringResourceService* stringResources = nullptr;

// With capacity 0 nothing is written, as there is no room even for the NUL.
char* emptied(char* out, std::size_t capacity) {
  if (capacity) out[0] = '\0';
  return out;
}

}  // namespace

char eMessageUnitName[20] = "ENGMESS";

void eInstallMessageUnitService(MessageUnitService* service) { messageUnits = service; }

void eInstallStringResourceService(StringResourceService* service) { stringResources = service; }

void eSelectMessageUnit(const char* name) {
  if (messageUnits && name) messageUnits->selectUnit(name);
}

char* eGetMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) {
  // Emptied first, so the text is also empty when the service writes nothing.
  emptied(out, capacity);
  // The capacity test also keeps capacity - 1 below from wrapping round to a huge index.
  if (messageUnits && capacity) {
    messageUnits->getMessage(id, selector1, selector2, out, capacity);
    // Ends the text even if the service filled the whole buffer.
    out[capacity - 1] = '\0';
  }
  return out;
}

char* eGetStringResource(const void* module, unsigned id, char* out, std::size_t capacity) {
  emptied(out, capacity);
  if (stringResources && capacity) {
    stringResources->getString(module, id, out, capacity);
    out[capacity - 1] = '\0';
  }
  return out;
}
