// The key string of the key-value classes: UTF-8 bytes, compared byte by
// byte.
#pragma once

#include <string>
#include <utility>

class CBString {
 public:
  CBString() = default;
  // The bytes up to the terminating NUL; null gives the empty string.
  CBString(const char* utf8);
  CBString(const CBString&) = default;
  CBString& operator=(const CBString&) = default;
  virtual ~CBString() = default;

  // The bytes, NUL-terminated.
  const char* GetUTF8() const { return mBytes.c_str(); }
  bool IsNotEmpty() const { return !mBytes.empty(); }

  bool operator==(const CBString& other) const { return mBytes == other.mBytes; }
  bool operator!=(const CBString& other) const { return mBytes != other.mBytes; }
  // The first differing byte decides, taken as unsigned; a string that
  // begins another is less than it.
  bool operator<(const CBString& other) const { return mBytes < other.mBytes; }
  CBString operator+(const CBString& other) const;

 private:
  explicit CBString(std::string bytes) : mBytes(std::move(bytes)) {}

  // std::string orders through char_traits<char>, which compares bytes as
  // unsigned char.
  std::string mBytes;

  friend CBString CBStringWithFormat(const char* format, ...);
};

// A string formatted as printf formats.
CBString CBStringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
