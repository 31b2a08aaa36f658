// Secrets kept out of the support report: the registry file is copied into
// the report, so the value of every registry value whose name says it holds
// a password, a key or a token is replaced by asterisks.
#pragma once

#include <string>

// Whether a value of that name holds a secret (letter case ignored).
bool IsSecretValueName(const std::string& name);
// The registry file's text with the content of every secret value element
// masked; any other text is left as it is.
std::string MaskSecretValues(const std::string& text);
