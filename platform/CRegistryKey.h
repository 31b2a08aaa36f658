// One key of a registry tree: a name, the sub-keys it owns and its named,
// typed values.
//
// Sub-keys and values are kept in the order of CString::operator< (case-
// sensitive, by character code): the order of every by-index operation and
// of the registry file. Names are kept exactly as given, and every lookup by
// name takes the first entry in that order whose name equals the wanted one
// ignoring case. Values are unique ignoring case (setting a value replaces
// one whose name differs only in case); sub-keys may differ only in case.
//
// Lookups by name take constant time (the names are indexed ignoring case),
// and so do lookups by position, after one pass that the first of them
// makes following a change; so a key may hold many thousands of values.
//
// A tree is at most kMostDepth keys deep below its root: deeper keys are
// refused when they would be made, so every tree can be written to the
// registry file and read back. Lookups that find nothing give null, false,
// type 0, an empty name or the caller's default; nothing else reports an
// error. A tree is used by one thread at a time.
#pragma once

#include <memory>

#include "CNoCaseNameMap.h"
#include "CRegistryValue.h"
#include "CString.h"

class CRegistryKey {
 public:
  // The deepest a key may lie below its root (the root's sub-keys lie at
  // depth 1).
  static constexpr unsigned long kMostDepth = 254;

  CRegistryKey(CRegistryKey* parent, CString const& name);
  CRegistryKey(CRegistryKey const&) = delete;
  CRegistryKey& operator=(CRegistryKey const&) = delete;
  // Deletes every sub-key with its whole sub-tree, then every value.
  virtual ~CRegistryKey();

  CString GetName() const { return mName; }
  CRegistryKey* GetParent() const { return mParent; }

  // Sub-keys.
  unsigned long GetSubKeyCount() const { return mSubKeys.size(); }
  CRegistryKey* GetSubKeyByIndex(unsigned long index) const;
  CRegistryKey* GetSubKey(CString const& name) const;
  bool HasSubKey(CString const& name) const { return GetSubKey(name) != nullptr; }
  // The key at the relative path whose components the separator divides,
  // each looked up ignoring case; a path that ends with the separator names
  // the key before it, and an empty component names a sub-key with an empty
  // name.
  CRegistryKey* FindSubKey(CString const& path, char separator) const;
  // A new empty sub-key of that name; when one of exactly that name (same
  // case) exists, that key is returned as it is, with its values and
  // sub-keys. Null, making nothing, when the sub-key would lie deeper than
  // kMostDepth.
  CRegistryKey* CreateSubKey(CString const& name);
  void DeleteSubKey(CString const& name);
  // A deep copy of source under source's name, replacing the first sub-key
  // of that name (ignoring case). Null, changing nothing, when the copy
  // would reach deeper than kMostDepth.
  CRegistryKey* InsertSubKey(CRegistryKey const* source);
  // Merges source's sub-keys and values into this key; without overwrite a
  // value this key already has stays. Nothing this key has is removed; a
  // sub-tree that would reach deeper than kMostDepth is not copied.
  void CopyFromKey(CRegistryKey const* source, bool overwrite);

  // Values.
  unsigned long GetValueCount() const { return mValues.size(); }
  bool FindValue(unsigned long index, CRegistryValue** value) const;
  bool FindValue(CString const& name, CRegistryValue** value) const;
  bool HasValue(CString const& name) const;
  CString GetValueNameByIndex(unsigned long index) const;
  UInt32 GetValueTypeByIndex(unsigned long index) const;
  UInt32 GetValueType(CString const& name) const;
  // Typed getters never convert: a value of another type counts as absent.
  unsigned char GetBoolean(CString const& name, unsigned char defaultValue) const;
  long GetInteger(CString const& name, long defaultValue) const;
  double GetDouble(CString const& name, double defaultValue) const;
  CString GetString(CString const& name, CString const& defaultValue) const;
  // The value's own bytes, valid until it is set again or deleted; null and
  // size 0 when there is no binary value of that name (or at that index).
  void const* GetBinary(CString const& name, unsigned long& size) const;
  void const* GetBinaryByIndex(unsigned long index, unsigned long& size) const;
  // Deletes the first value whose name equals `name` ignoring case, then
  // enters a copy of the value under `name`.
  void SetValue(CString const& name, CRegistryValue const& value);
  void SetBoolean(CString const& name, unsigned char value);
  void SetInteger(CString const& name, long value);
  void SetDouble(CString const& name, double value);
  void SetString(CString const& name, CString const& value);
  // Copies size bytes.
  void SetBinary(CString const& name, unsigned long size, void const* bytes);
  void DeleteValue(CString const& name);

 private:
  using SubKeyMap = CNoCaseNameMap<std::unique_ptr<CRegistryKey>>;
  using ValueMap = CNoCaseNameMap<CRegistryValue>;

  // How far below its root this key lies (0 for a root).
  unsigned long Depth() const;
  // How many levels of keys lie below this one (0 without sub-keys).
  unsigned long Height() const;
  // The value of that name when it has the type, else null.
  CRegistryValue const* TypedValue(CString const& name, UInt32 type) const;

  CRegistryKey* mParent;
  CString mName;
  SubKeyMap mSubKeys;
  ValueMap mValues;
};
