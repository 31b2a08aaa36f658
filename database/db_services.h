// What the database takes from the rest of the program, behind one narrow
// interface: the game allocator for the blocks of the game buffer, and the
// template of new bases ("NewBase.dat", data-file slot 11), whose key tree
// answers the key readers while no base is open.
#pragma once

#include <cstddef>

struct DatabaseServices {
  void* (*allocate)(std::size_t size);  // zero-filled; null when memory runs out
  void (*release)(void* block);         // null is ignored
  const char* (*templatePath)();        // the template's path, null when it is not available
};

// The services in use; by default the C allocator and no template.
const DatabaseServices& dbServices();
void dbSetServices(const DatabaseServices& services);
// Convenience for tools and tests: the default allocator with the template at path.
void dbUseTemplateFile(const char* path);
