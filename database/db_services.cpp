/*
 * Holds one replaceable set of service functions and the template path, both created on first use
 * so that no start-up order matters.
 */
#include "db_services.h"

#include <cstdlib>
#include <string>

namespace {
std::string& templateFile() {
  static std::string path;
  return path;
}

void* allocateZeroed(std::size_t size) { return std::calloc(1, size); }
// The pointer refers to the stored string, so it is valid only until dbUseTemplateFile sets
// another path.
const char* configuredTemplate() { return templateFile().empty() ? nullptr : templateFile().c_str(); }

DatabaseServices& current() {
  static DatabaseServices services{allocateZeroed, std::free, configuredTemplate, nullptr};
  return services;
}
}  // namespace

const DatabaseServices& dbServices() { return current(); }
void dbSetServices(const DatabaseServices& services) { current() = services; }

void dbUseTemplateFile(const char* path) {
  templateFile() = path ? path : "";
  DatabaseServices& services = current();
  services.allocate = allocateZeroed;
  services.release = std::free;
  services.templatePath = configuredTemplate;
}
