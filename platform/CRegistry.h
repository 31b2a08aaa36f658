// A registry tree kept in an XML text file.
//
// The file is UTF-8 text, every line ending with a line feed:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <registry>
//       <key name="HKEY_CURRENT_USER">
//           <value name="Count" type="integer">3</value>
//       </key>
//   </registry>
//
// A key at depth d (the root's sub-keys have depth 1) is indented by 4·d
// spaces and its values by 4·d + 4; a key writes its values first, then its
// sub-keys, each in the key's order. Names and string texts are written with
// the five XML entities; besides, carriage returns (and, in names, tabs and
// line feeds) as character references, so that the parser gives them back
// unchanged, and a text made only of white space with character references,
// so that it is not dropped as white space. Characters that XML cannot carry
// at all (most control characters, U+FFFE, U+FFFF, unpaired surrogates) are
// written as U+FDD0 followed by the four lower-case hexadecimal digits of
// the UTF-16 unit, and U+FDD0 itself likewise. Doubles are written with six
// decimals when that reads back exactly, else in the shortest form that
// does. Binary values are written as two lower-case hexadecimal digits a
// byte.
//
// The whole file is written to a new file beside it that then replaces it,
// so a failed write leaves the previous file. A file that cannot be parsed,
// or holds no "registry" element, is renamed (".unreadable" added to its
// name) before the registry starts empty; when it cannot be renamed the
// registry writes nothing.
//
// Results are Mac OS status codes. A registry is used by one thread at a
// time; it needs no global state, so it works during static initialisation.
#pragma once

#include <memory>
#include <string>

#include "CCFXMLTree.h"
#include "CFile.h"
#include "CMemBuffer.h"
#include "CRegistryKey.h"
#include "CString.h"

class CRegistry {
 public:
  // The vocabulary of the file.
  static constexpr const char* kRootKeyName = "registry";
  static constexpr const char* kElementKey = "key";
  static constexpr const char* kElementValue = "value";
  static constexpr const char* kAttributeName = "name";
  static constexpr const char* kAttributeType = "type";
  static constexpr const char* kTypeBoolean = "boolean";
  static constexpr const char* kTypeInteger = "integer";
  static constexpr const char* kTypeDouble = "double";
  static constexpr const char* kTypeString = "string";
  static constexpr const char* kTypeBinary = "binary";
  static constexpr const char* kTypeUnknown = "unknown";
  static constexpr const char* kValueTrue = "true";
  static constexpr const char* kValueFalse = "false";
  // Added to the name of a file that cannot be parsed.
  static constexpr const char* kUnreadableSuffix = ".unreadable";

  // No tree, mutable, no file.
  CRegistry();
  CRegistry(CRegistry const&) = delete;
  CRegistry& operator=(CRegistry const&) = delete;
  // As Close, its result ignored.
  virtual ~CRegistry();

  // Sets the file and reads it (ReadRegistry).
  OSStatus Open(CFile const& file);
  // The file at the ':'-separated path below the well-known folder (made
  // when missing, as are the path's folders); creator and type are
  // recorded on the file after each write. 0; -120 when the folder cannot
  // be found or made (no tree is held then); the folder creation's status;
  // else ReadRegistry's result.
  OSStatus Open(CString const& path, short volume, unsigned long folderType, unsigned long creator,
                unsigned long type);
  // A new empty root named "registry", filled from the file: 0 when the
  // file is missing, was read, or holds no "registry" element; -50 when it
  // cannot be read or parsed. A file read without a tree coming of it is
  // renamed aside (see above).
  OSStatus ReadRegistry();

  CRegistryKey* GetRoot() const { return mRoot.get(); }
  CFile GetParentFolder() const { return mFile.GetParent(); }
  // When false nothing is written to the file.
  void SetMutable(bool isMutable) { mMutable = isMutable; }

  // Writes the tree (nothing when not mutable; a tree without keys or
  // values deletes the file). 0, the write's status, or the status of
  // recording creator and type; -108 when memory runs out.
  OSStatus WriteRegistry();
  // Appends one key with its contents at the depth; the root (this
  // registry's, by identity) as the "registry" element.
  OSStatus WriteRegistryKey(std::string& text, CRegistryKey* key, unsigned long depth);
  // The text of the key's string value of that name (empty when absent) as
  // the file writes it.
  static CString EncodeStringKey(CRegistryKey* key, CString const& name);
  // The hexadecimal text of the key's binary value of that name; empty when
  // there is none or it holds no bytes.
  static CString EncodeBinaryKey(CRegistryKey* key, CString const& name);
  // Hexadecimal text (either case) to bytes, a pair of characters a byte; a
  // last unpaired character is not read, and a pair that is not two
  // hexadecimal digits gives 0. A text shorter than two characters gives no
  // bytes.
  static void ParseBinary(CString const& text, CMemBuffer* bytes);
  // Reads one node of the file into the key given as context: a "value"
  // element sets a value, a "key" element fills a sub-key; everything else
  // is skipped.
  static void ParseTree(CCFXMLTree& node, unsigned long depth, void* key);

  // WriteRegistry when a tree is held, else 0.
  OSStatus Flush();
  // Writes the tree (when held) and lets it go; the write's result.
  OSStatus Close();

 private:
  // Renames a file that gave no tree aside; when that fails the registry
  // stops writing, so the file is never overwritten.
  void KeepFileAside();

  std::unique_ptr<CRegistryKey> mRoot;
  bool mMutable = true;
  CFile mFile;
  // Both 0 when none were given: the file keeps the codes it has.
  OSType mCreator = 0;
  OSType mType = 0;
};
