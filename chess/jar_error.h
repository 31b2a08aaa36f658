// The last-error text of the jar archive library and its block codec.
//
// Every failure of an archive or codec call overwrites one process-wide text
// with a formatted message; callers that want the reason read it from there.
#pragma once

// Formats the message (printf style) into the last-error text, cut at 255
// characters.
void JasSetError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text of the last failure ("" before any).
const char* JarErrorText();
