// Inside the jar archive library: what the reader and the writer share.
#pragma once

#include <cstdint>
#include <cstdio>

#include "jar_archive.h"

// The record in its guarded heap block (user part zeroed); null when memory
// runs out.
jarfile* JasAlloc();

// The record with its base name and its index file opened in the mode, with
// its buffer; null on failure (the caller names itself in the error text).
jarfile* JasOpenRecord(const char* caller, const char* base, const char* mode);

// File helpers that set the last-error text on failure.
std::FILE* JasOpen(const char* name, const char* mode);
bool JasVbuf(std::FILE* file, char* buffer, size_t size);
bool JasClose(std::FILE*& file);
bool JasRead(std::FILE* file, void* bytes, int count);
bool JasWrite(std::FILE* file, const void* bytes, int count);

// The volume file name of a volume number.
void JasVolumeName(const jarfile* jar, int32_t volume, char* name, size_t size);
bool JasOpenVolume(jarfile* jar, int32_t volume, const char* mode);

inline int32_t JarField(const jarfile* jar, JarHeaderField field) {
  return static_cast<int32_t>(JarLoad32(jar->header + field));
}
inline void JarSetField(jarfile* jar, JarHeaderField field, int32_t value) {
  JarStore32(jar->header + field, static_cast<uint32_t>(value));
}
