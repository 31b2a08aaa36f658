// One resource of a loaded PE module: its type, name and language, and
// where its bytes lie in the file.
#pragma once

#include <cstdint>

#include "CWinResourceID.h"

class CWinResourceInfo {
 public:
  CWinResourceInfo() = default;
  CWinResourceInfo(CWinResourceInfo const& other) = default;
  CWinResourceInfo& operator=(CWinResourceInfo const& other) = default;
  virtual ~CWinResourceInfo() = default;

  CWinResourceID const& GetType() const { return mType; }
  CWinResourceID const& GetID() const { return mID; }
  CWinResourceID const& GetLanguage() const { return mLanguage; }
  void SetType(CWinResourceID const& type) { mType = type; }
  void SetID(CWinResourceID const& id) { mID = id; }
  void SetLanguage(CWinResourceID const& language) { mLanguage = language; }
  // The offset of the bytes from the start of the file.
  uint32_t GetOffset() const { return mOffset; }
  void SetOffset(uint32_t offset) { mOffset = offset; }
  uint32_t GetSize() const { return mSize; }
  void SetSize(uint32_t size) { mSize = size; }

 private:
  CWinResourceID mType;
  CWinResourceID mID;
  CWinResourceID mLanguage;
  uint32_t mOffset = 0;
  uint32_t mSize = 0;
};
