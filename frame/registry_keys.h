// The registry key names of the multiplayer transport: the company key and
// the software key, given once at start-up.
#pragma once

// Copies the two names (each cut to 255 characters) and returns the
// software key's buffer.
char* regInitKeys(const char* company, const char* product);
const char* regCompanyKey();
const char* regSoftwareKey();
