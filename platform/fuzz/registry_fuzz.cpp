// Any bytes as a registry file: reading never fails hard, and whatever tree
// is read is written and read back unchanged.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "CRegistry.h"

namespace {

// A folder of this process for the file, made once.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/registry-fuzz-XXXXXX";
    // mkdtemp writes the name it chose into the pattern, so the pattern is the folder's path once
    // the call succeeds.
    return std::string(mkdtemp(pattern) != nullptr ? pattern : "/tmp");
  }();
  return folder;
}

CFile FileAt(const std::string& path) { return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle); }

// Writes a key as its name and then, in braces, its values and its subkeys, calling itself for
// each subkey. The order is that of the indexes, so two trees with the same content in another
// order give different dumps.
void AppendDump(std::string& out, const CRegistryKey& key) {
  out += key.GetName().GetUTF8();
  out += "{";
  for (unsigned long i = 0; i < key.GetValueCount(); ++i) {
    CRegistryValue* value = nullptr;
    key.FindValue(i, &value);
    const CString name = key.GetValueNameByIndex(i);
    // The length is passed in bytes, two per UTF-16 unit, so that zero bytes inside a name do not
    // cut it short. The type number keeps an integer 1 apart from a boolean that also prints as 1.
    out += std::string(name.GetUTF16(), name.GetLength() * 2) + ":" + std::to_string(value->GetType()) + "=";
    switch (value->GetType()) {
      case CRegistryValue::kTypeBoolean: out += std::to_string(value->GetBoolean()); break;
      case CRegistryValue::kTypeInteger: out += std::to_string(value->GetInteger()); break;
      case CRegistryValue::kTypeDouble: {
        // The raw bytes make the comparison exact; std::to_string would round to six decimals and
        // hide a small change.
        const double number = value->GetDouble();
        out.append(reinterpret_cast<const char*>(&number), sizeof number);
        break;
      }
      case CRegistryValue::kTypeString: {
        const CString text = value->GetString();
        out.append(text.GetUTF16(), text.GetLength() * 2);
        break;
      }
      case CRegistryValue::kTypeBinary: {
        unsigned long size = 0;
        const void* bytes = value->GetBinary(size);
        out.append(static_cast<const char*>(bytes), size);
        break;
      }
      default: break;
    }
    out += ";";
  }
  for (unsigned long i = 0; i < key.GetSubKeyCount(); ++i) {
    const CString name = key.GetSubKeyByIndex(i)->GetName();
    out.append(name.GetUTF16(), name.GetLength() * 2);
    AppendDump(out, *key.GetSubKeyByIndex(i));
  }
  out += "}";
}

std::string Dump(const CRegistryKey* root) {
  std::string out;
  // A missing root gives an empty dump, which no existing root can give, since that has at least
  // its braces.
  if (root != nullptr) AppendDump(out, *root);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/Registry.xml";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::string first;
  {
    // Ends with this block, before the second registry opens the file. The dump is taken inside
    // because it walks the tree through the registry's own pointer. Close is not called here, so
    // the comparison below sees what is on disk once the block has ended.
    CRegistry registry;
    registry.Open(FileAt(path));
    first = Dump(registry.GetRoot());
  }
  CRegistry again;
  again.SetMutable(false);
  again.Open(FileAt(path));
  if (Dump(again.GetRoot()) != first) abort();
  unlink(path.c_str());
  // Removes a file left under the suffixed name, so that it cannot affect the next input. When
  // there is none, unlink fails harmlessly.
  unlink((path + CRegistry::kUnreadableSuffix).c_str());
  return 0;
}
