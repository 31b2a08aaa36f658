// What the database takes from the rest of the program, behind one narrow
// interface: the game allocator for the blocks of the game buffer, the
// template of new bases ("NewBase.dat", data-file slot 11), whose key tree
// answers the key readers while no base is open, and the message box that
// shows the import's errors (a string resource by number, with details).
#pragma once

#include <cstddef>

struct DatabaseServices {
  void* (*allocate)(std::size_t size);  // zero-filled; null when memory runs out
  void (*release)(void* block);         // null is ignored
  const char* (*templatePath)();        // the template's path, null when it is not available
  void (*showMessage)(int stringId, const char* details);  // null shows nothing
};

// The services in use; by default the C allocator, no template and no messages.
const DatabaseServices& dbServices();
void dbSetServices(const DatabaseServices& services);
// Convenience for tools and tests: the default allocator with the template at
// path (the message box stays as it was).
void dbUseTemplateFile(const char* path);
