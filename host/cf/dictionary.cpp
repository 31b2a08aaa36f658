// Dictionaries of string keys.
#include "CFDictionary.h"
#include "xml_tree.h"

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
  return dictionary != nullptr ? static_cast<CFIndex>(dictionary->entries.size()) : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
  if (dictionary == nullptr || key == nullptr) return nullptr;
  const std::u16string_view wanted = cfhost::UnitsOf(static_cast<CFStringRef>(key));
  for (const auto& [name, value] : dictionary->entries) {
    if (cfhost::UnitsOf(name.get()) == wanted) return value.get();
  }
  return nullptr;
}
