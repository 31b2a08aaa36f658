// The items of a folder as CFile objects, in the order the File Manager
// lists them (by name), each with closed forks.
#pragma once

#include <list>

#include "CFile.h"

class CFileList : public std::list<CFile> {
 public:
  // The item and the caller's data; true keeps the item.
  using Filter = bool (*)(CFile const& item, void* userData);

  CFileList();
  CFileList(CFile const& folder, bool recursive, Filter filter, void* userData);
  virtual ~CFileList();

  void AddFile(CFile const& file);
  // Appends the folder's items (an alias as its target); with recursion a
  // folder's contents come before the folder. The filter chooses what is
  // appended, not where the listing descends. Nothing for what is not a
  // folder.
  void AddDirContents(CFile const& folder, bool recursive, Filter filter, void* userData);
};
