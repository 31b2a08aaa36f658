/*
 * Implements one node of the registry tree, with sub-keys and values in containers searched
 * without regard to case. A key owns its sub-keys and points back to its parent, so deleting a key
 * deletes everything below it and leaves pointers to those keys dangling. The depth limit is
 * checked where keys are added, in CreateSubKey and InsertSubKey. Typed getters go through
 * TypedValue and setters through SetValue.
 */
#include "CRegistryKey.h"

#include <algorithm>

CRegistryKey::CRegistryKey(CRegistryKey* parent, CString const& name) : mParent(parent), mName(name) {}

CRegistryKey::~CRegistryKey() = default;

// Counts the parents up to the root, whose own depth is 0.
unsigned long CRegistryKey::Depth() const {
  unsigned long depth = 0;
  for (const CRegistryKey* key = mParent; key != nullptr; key = key->mParent) ++depth;
  return depth;
}

// Levels below this key: 0 without sub-keys, 2 when a sub-key has sub-keys of its own and nothing
// lies deeper.
unsigned long CRegistryKey::Height() const {
  unsigned long height = 0;
  for (const auto& [name, subKey] : mSubKeys) height = std::max(height, subKey->Height() + 1);
  return height;
}

// Sub-keys.

CRegistryKey* CRegistryKey::GetSubKeyByIndex(unsigned long index) const {
  const auto entry = mSubKeys.AtIndex(index);
  return entry != mSubKeys.end() ? entry->second.get() : nullptr;
}

CRegistryKey* CRegistryKey::GetSubKey(CString const& name) const {
  const auto entry = mSubKeys.FindNoCase(name);
  return entry != mSubKeys.end() ? entry->second.get() : nullptr;
}

// Takes one name off the front and lets the sub-key look for the rest: "A/B/C" finds A and asks it
// for "B/C". A separator at the end is ignored, so "A/" gives A. A missing step gives null, and no
// key is created.
CRegistryKey* CRegistryKey::FindSubKey(CString const& path, char separator) const {
  const int split = path.Find(CString(separator));
  if (split < 0) return GetSubKey(path);
  CRegistryKey* head = GetSubKey(path.Left(static_cast<unsigned long>(split)));
  if (head == nullptr) return nullptr;
  const CString rest = path.Mid(static_cast<unsigned long>(split) + 1);
  return rest.IsEmpty() ? head : head->FindSubKey(rest, separator);
}

CRegistryKey* CRegistryKey::CreateSubKey(CString const& name) {
  if (Depth() >= kMostDepth) return nullptr;
  // The new entry holds an empty pointer until the next line fills it. A key already there is
  // returned with its content.
  auto [entry, added] = mSubKeys.TryEmplace(name);
  if (added) entry->second = std::make_unique<CRegistryKey>(this, name);
  return entry->second.get();
}

void CRegistryKey::DeleteSubKey(CString const& name) {
  const auto entry = mSubKeys.FindNoCase(name);
  if (entry != mSubKeys.end()) mSubKeys.Erase(entry);
}

CRegistryKey* CRegistryKey::InsertSubKey(CRegistryKey const* source) {
  // The copy stands at Depth() + 1 and its deepest key a source height below that. Under a key at
  // depth 2, a source of height 3 reaches depth 6.
  if (source == nullptr || Depth() + 1 + source->Height() > kMostDepth) return nullptr;
  // The copy is made before the key it replaces goes, since source may be
  // that key or lie inside it.
  auto copy = std::make_unique<CRegistryKey>(this, source->mName);
  // The copy already has its parent, so depths inside it are counted from the root. The check
  // above covers the whole subtree, so these nested inserts stay within the limit.
  for (const auto& [name, subKey] : source->mSubKeys) copy->InsertSubKey(subKey.get());
  for (const auto& [name, value] : source->mValues) copy->SetValue(name, value);
  DeleteSubKey(copy->mName);
  // Taken before the move below, which leaves the unique pointer empty.
  CRegistryKey* inserted = copy.get();
  auto [entry, added] = mSubKeys.TryEmplace(inserted->mName);
  entry->second = std::move(copy);
  return inserted;
}

// Merges the source into this key: sub-keys found on both sides are merged in turn, the others are
// copied whole. The overwrite flag matters only for values that exist on both sides.
void CRegistryKey::CopyFromKey(CRegistryKey const* source, bool overwrite) {
  // Copying a key onto itself would change the containers while the loops walk them.
  if (source == nullptr || source == this) return;
  for (const auto& [name, subKey] : source->mSubKeys) {
    CRegistryKey* existing = GetSubKey(name);
    if (existing != nullptr) {
      existing->CopyFromKey(subKey.get(), overwrite);
    } else {
      // The result is not looked at, so a subtree that would go too deep is left out and the
      // copying goes on.
      InsertSubKey(subKey.get());
    }
  }
  for (const auto& [name, value] : source->mValues) {
    if (overwrite || !HasValue(name)) SetValue(name, value);
  }
}

// Values.

bool CRegistryKey::FindValue(unsigned long index, CRegistryValue** value) const {
  const auto entry = mValues.AtIndex(index);
  *value = entry != mValues.end() ? const_cast<CRegistryValue*>(&entry->second) : nullptr;
  // The out pointer is set to null when nothing is found. Otherwise it points at the stored entry,
  // so it must not be used after that value is set again or deleted.
  return *value != nullptr;
}

bool CRegistryKey::FindValue(CString const& name, CRegistryValue** value) const {
  const auto entry = mValues.FindNoCase(name);
  *value = entry != mValues.end() ? const_cast<CRegistryValue*>(&entry->second) : nullptr;
  return *value != nullptr;
}

bool CRegistryKey::HasValue(CString const& name) const { return mValues.FindNoCase(name) != mValues.end(); }

CString CRegistryKey::GetValueNameByIndex(unsigned long index) const {
  const auto entry = mValues.AtIndex(index);
  return entry != mValues.end() ? entry->first : CString("");
}

UInt32 CRegistryKey::GetValueTypeByIndex(unsigned long index) const {
  const auto entry = mValues.AtIndex(index);
  return entry != mValues.end() ? entry->second.GetType() : UInt32{CRegistryValue::kTypeNone};
}

UInt32 CRegistryKey::GetValueType(CString const& name) const {
  const auto entry = mValues.FindNoCase(name);
  return entry != mValues.end() ? entry->second.GetType() : UInt32{CRegistryValue::kTypeNone};
}

// The type must match exactly and nothing is converted: asking for a double where an integer is
// stored gives null, and the getters then return their default.
CRegistryValue const* CRegistryKey::TypedValue(CString const& name, UInt32 type) const {
  const auto entry = mValues.FindNoCase(name);
  return entry != mValues.end() && entry->second.GetType() == type ? &entry->second : nullptr;
}

unsigned char CRegistryKey::GetBoolean(CString const& name, unsigned char defaultValue) const {
  const CRegistryValue* value = TypedValue(name, CRegistryValue::kTypeBoolean);
  return value != nullptr ? value->GetBoolean() : defaultValue;
}

long CRegistryKey::GetInteger(CString const& name, long defaultValue) const {
  const CRegistryValue* value = TypedValue(name, CRegistryValue::kTypeInteger);
  return value != nullptr ? value->GetInteger() : defaultValue;
}

double CRegistryKey::GetDouble(CString const& name, double defaultValue) const {
  const CRegistryValue* value = TypedValue(name, CRegistryValue::kTypeDouble);
  return value != nullptr ? value->GetDouble() : defaultValue;
}

CString CRegistryKey::GetString(CString const& name, CString const& defaultValue) const {
  const CRegistryValue* value = TypedValue(name, CRegistryValue::kTypeString);
  return value != nullptr ? value->GetString() : defaultValue;
}

void const* CRegistryKey::GetBinary(CString const& name, unsigned long& size) const {
  const CRegistryValue* value = TypedValue(name, CRegistryValue::kTypeBinary);
  // Cleared first, so a missing value gives a null pointer together with size 0.
  size = 0;
  return value != nullptr ? value->GetBinary(size) : nullptr;
}

void const* CRegistryKey::GetBinaryByIndex(unsigned long index, unsigned long& size) const {
  const auto entry = mValues.AtIndex(index);
  size = 0;
  if (entry == mValues.end() || entry->second.GetType() != CRegistryValue::kTypeBinary) return nullptr;
  return entry->second.GetBinary(size);
}

void CRegistryKey::SetValue(CString const& name, CRegistryValue const& value) {
  // The value may live in this key: copy it before its entry goes.
  const CRegistryValue copy(value);
  // Removing the old entry lets the new spelling of the name take over: setting "COUNT" replaces
  // "Count". It also lets a value change its type.
  DeleteValue(name);
  auto [entry, added] = mValues.TryEmplace(name, copy);
  if (!added) entry->second = copy;
}

void CRegistryKey::SetBoolean(CString const& name, unsigned char value) { SetValue(name, CRegistryValue(value)); }

void CRegistryKey::SetInteger(CString const& name, long value) { SetValue(name, CRegistryValue(value)); }

void CRegistryKey::SetDouble(CString const& name, double value) { SetValue(name, CRegistryValue(value)); }

void CRegistryKey::SetString(CString const& name, CString const& value) { SetValue(name, CRegistryValue(value)); }

void CRegistryKey::SetBinary(CString const& name, unsigned long size, void const* bytes) {
  SetValue(name, CRegistryValue(size, bytes));
}

// A name that is not there is ignored, which SetValue relies on for new values.
void CRegistryKey::DeleteValue(CString const& name) {
  const auto entry = mValues.FindNoCase(name);
  if (entry != mValues.end()) mValues.Erase(entry);
}
