/*
 * Keeps two names given by the caller in static buffers, valid for the program's whole run. Both
 * are empty until regInitKeys is called, and a null name is stored as empty.
 */
#include "registry_keys.h"

#include <cstdio>

namespace {

constexpr int kKeyNameSize = 256;
char gCompanyKey[kKeyNameSize];
char gSoftwareKey[kKeyNameSize];

}  // namespace

char* regInitKeys(const char* company, const char* product) {
  std::snprintf(gCompanyKey, sizeof gCompanyKey, "%s", company != nullptr ? company : "");
  std::snprintf(gSoftwareKey, sizeof gSoftwareKey, "%s", product != nullptr ? product : "");
  return gSoftwareKey;
}

const char* regCompanyKey() { return gCompanyKey; }
const char* regSoftwareKey() { return gSoftwareKey; }
