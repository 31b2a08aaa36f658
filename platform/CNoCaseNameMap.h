// An ordered map from names to values (CString::operator< order: case-
// sensitive, by character code) that finds entries by name ignoring case and
// by position without walking: beside the map it keeps the names folded to
// one case, each with its entries in map order, and a table of positions
// rebuilt on the first lookup by position after a change.
//
// Used by one thread at a time.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CFString.h"
#include "CString.h"

template <class Value>
class CNoCaseNameMap {
 public:
  using Map = std::map<CString, Value>;
  using iterator = typename Map::iterator;
  using const_iterator = typename Map::const_iterator;

  size_t size() const { return mMap.size(); }
  const_iterator begin() const { return mMap.begin(); }
  const_iterator end() const { return mMap.end(); }

  // The first entry in map order whose name equals `name` ignoring case
  // (CString::EqualNoCase); end() when there is none.
  const_iterator FindNoCase(CString const& name) const {
    const auto found = mFolded.find(Folded(name));
    return found != mFolded.end() ? found->second.front() : mMap.end();
  }

  // The entry at that position of the map's order; end() past the end.
  const_iterator AtIndex(size_t index) const {
    if (index >= mMap.size()) return mMap.end();
    if (mPositions.size() != mMap.size()) {
      mPositions.clear();
      mPositions.reserve(mMap.size());
      for (auto entry = mMap.begin(); entry != mMap.end(); ++entry) mPositions.push_back(entry);
    }
    return mPositions[index];
  }

  // As std::map::try_emplace: adds an entry of exactly that name made from
  // the arguments when there is none; the entry and whether it was added.
  template <class... Arguments>
  std::pair<iterator, bool> TryEmplace(CString const& name, Arguments&&... arguments) {
    auto added = mMap.try_emplace(name, std::forward<Arguments>(arguments)...);
    if (!added.second) return added;
    mPositions.clear();
    std::vector<const_iterator>& sameFold = mFolded[Folded(name)];
    const auto before = std::upper_bound(sameFold.begin(), sameFold.end(), const_iterator(added.first),
                                         [](const_iterator a, const_iterator b) { return a->first < b->first; });
    sameFold.insert(before, added.first);
    return added;
  }

  void Erase(const_iterator entry) {
    const auto folded = mFolded.find(Folded(entry->first));
    std::vector<const_iterator>& sameFold = folded->second;
    sameFold.erase(std::find(sameFold.begin(), sameFold.end(), entry));
    if (sameFold.empty()) mFolded.erase(folded);
    mPositions.clear();
    mMap.erase(entry);
  }

 private:
  // The units of the name's case fold: equal exactly for names that equal
  // each other ignoring case.
  static std::u16string Folded(CString const& name) {
    CFMutableStringRef folded = CFStringCreateMutableCopy(name.GetCFString());
    if (folded == nullptr) return std::u16string();
    CFStringFold(folded, kCFCompareCaseInsensitive, nullptr);
    std::u16string units(static_cast<size_t>(CFStringGetLength(folded)), u'\0');
    CFStringGetCharacters(folded, CFRangeMake(0, CFStringGetLength(folded)), reinterpret_cast<UniChar*>(units.data()));
    CFRelease(folded);
    return units;
  }

  Map mMap;
  std::unordered_map<std::u16string, std::vector<const_iterator>> mFolded;
  mutable std::vector<const_iterator> mPositions;  // empty or stale after a change
};
