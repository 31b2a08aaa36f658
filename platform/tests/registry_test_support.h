// Shared helpers of the registry tests: a registry file in a scratch folder,
// a dump of a whole tree for comparisons, and the independent XML checker.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CRegistry.h"
#include "file_test_support.h"

extern char** environ;

namespace registrytest {

// Every name, type and payload of the tree, depth first; strings as UTF-16
// units and doubles as their bits, so that equal dumps mean equal trees.
inline std::string Dump(const CRegistryKey& key) {
  auto units = [](const CString& text) {
    std::string out;
    char hex[8];
    for (unsigned long i = 0; i < text.GetLength(); ++i) {
      std::snprintf(hex, sizeof hex, "%04x ", text.GetAt(i));
      out += hex;
    }
    return out;
  };
  std::string out = "key " + units(key.GetName()) + "{\n";
  for (unsigned long i = 0; i < key.GetValueCount(); ++i) {
    CRegistryValue* value = nullptr;
    key.FindValue(i, &value);
    out += "  " + units(key.GetValueNameByIndex(i)) + "type " + std::to_string(value->GetType()) + ": ";
    switch (value->GetType()) {
      case CRegistryValue::kTypeBoolean: out += std::to_string(value->GetBoolean()); break;
      case CRegistryValue::kTypeInteger: out += std::to_string(value->GetInteger()); break;
      case CRegistryValue::kTypeDouble: {
        double number = value->GetDouble();
        unsigned long long bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        out += std::to_string(bits);
        break;
      }
      case CRegistryValue::kTypeString: out += units(value->GetString()); break;
      case CRegistryValue::kTypeBinary: {
        unsigned long size = 0;
        const auto* bytes = static_cast<const unsigned char*>(value->GetBinary(size));
        out += std::to_string(size) + ":";
        for (unsigned long b = 0; b < size; ++b) out += std::to_string(bytes[b]) + ",";
        break;
      }
      default: break;
    }
    out += "\n";
  }
  for (unsigned long i = 0; i < key.GetSubKeyCount(); ++i) out += Dump(*key.GetSubKeyByIndex(i));
  return out + "}\n";
}

// The exit status of "xmllint --noout <path>": 0 when the file is a
// well-formed XML document.
inline int XmlLint(const std::string& path) {
  const char* arguments[] = {"xmllint", "--noout", path.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "xmllint", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RegistryFileTest : public filetest::ScratchTest {
 protected:
  CFile RegistryFile() const { return At("Registry.xml"); }
  std::string Written() const { return Read("Registry.xml"); }
};

}  // namespace registrytest
