// CoreFoundation strings: Unicode text held as UTF-16 code units.
//
// 8-bit text enters and leaves only through an explicit text encoding.
// Lengths, indexes and ranges count UTF-16 units. Calls that make a string
// return null when they fail (bytes invalid in the encoding, an unknown
// encoding, a format that cannot be applied, no memory); calls given a null
// string treat it as empty and change nothing. Ranges outside a string are
// cut to the string.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "CFBase.h"

using CFStringRef = const struct CFString*;
using CFMutableStringRef = struct CFString*;

using CFStringEncoding = UInt32;

// The encodings this platform converts; any other number converts nothing.
enum : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingMacJapanese = 1,  // as Shift_JIS
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingWindowsLatin1 = 0x0500,
  kCFStringEncodingASCII = 0x0600,
  // UTF-16 in the machine's byte order; a leading byte-order mark in bytes
  // being decoded is honoured and dropped.
  kCFStringEncodingUnicode = 0x0100,
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingUTF16BE = 0x10000100,
  kCFStringEncodingUTF16LE = 0x14000100,
  kCFStringEncodingInvalidId = 0xFFFFFFFFU,
};

using CFStringCompareFlags = UInt32;
enum : CFStringCompareFlags {
  kCFCompareCaseInsensitive = 1,  // compares the simple case folds of the characters
  kCFCompareBackwards = 4,        // (find) the last occurrence instead of the first
};

// Whether the platform converts the encoding.
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);

// Making strings. The bytes or units are copied.
// isExternalRepresentation: for kCFStringEncodingUnicode, whether a byte-order
// mark may lead (it is honoured either way when present); other encodings
// ignore it.
CFStringRef CFStringCreateWithBytes(const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean isExternalRepresentation);
// A NUL-terminated C string.
CFStringRef CFStringCreateWithCString(const char* cString, CFStringEncoding encoding);
// A Pascal string (length byte, then the bytes).
CFStringRef CFStringCreateWithPascalString(ConstStr255Param pascalString, CFStringEncoding encoding);
// numChars units; `chars` may be null when numChars is 0.
CFStringRef CFStringCreateWithCharacters(const UniChar* chars, CFIndex numChars);
CFStringRef CFStringCreateCopy(CFStringRef string);
CFMutableStringRef CFStringCreateMutable();
// Null gives an empty mutable string.
CFMutableStringRef CFStringCreateMutableCopy(CFStringRef string);

// A constant string of the UTF-8 literal: one shared object per text, never
// destroyed (CFRetain and CFRelease may be called on it but need not be).
// Null when the bytes are not UTF-8.
CFStringRef CFSTR(const char* literal);

// Reading.
CFIndex CFStringGetLength(CFStringRef string);
// 0 outside the string.
UniChar CFStringGetCharacterAtIndex(CFStringRef string, CFIndex index);
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
// Converts the units of `range` into `encoding`, whole characters only, into
// at most maxBufLen bytes of `buffer` (with buffer null: only measures).
// A character the encoding lacks becomes `lossByte`, or ends the conversion
// when lossByte is 0. For kCFStringEncodingUnicode, isExternalRepresentation
// puts a byte-order mark first. Returns the number of units converted and
// stores the number of bytes in *usedBufLen (when not null).
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
// The whole string as a Pascal string in bufferSize bytes (the length byte
// included, at most 256). False, with an empty Pascal string stored when
// bufferSize allows, when the text does not fit or a character cannot be
// represented.
Boolean CFStringGetPascalString(CFStringRef string, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding);
// The decimal number at the start (after white space, with an optional
// sign), saturated at the 32-bit limits; 0 when there is none.
SInt32 CFStringGetIntValue(CFStringRef string);
// The floating-point number at the start (after white space); 0.0 when there
// is none.
double CFStringGetDoubleValue(CFStringRef string);

// Comparing and finding. Comparison is by code point, ignoring case when
// asked. A find of an empty string finds nothing.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options);
Boolean CFStringFindWithOptions(CFStringRef string, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFStringCompareFlags options, CFRange* result);

// Changing a mutable string. An index or range outside the string changes
// nothing (a range reaching past the end is cut to it).
void CFStringAppend(CFMutableStringRef string, CFStringRef appended);
void CFStringAppendCharacters(CFMutableStringRef string, const UniChar* chars, CFIndex numChars);
void CFStringInsert(CFMutableStringRef string, CFIndex index, CFStringRef inserted);
void CFStringDelete(CFMutableStringRef string, CFRange range);
void CFStringReplace(CFMutableStringRef string, CFRange range, CFStringRef replacement);
void CFStringReplaceAll(CFMutableStringRef string, CFStringRef replacement);
// Simple Unicode case mapping, the same in every locale.
void CFStringUppercase(CFMutableStringRef string);
void CFStringLowercase(CFMutableStringRef string);
// Locales are not modelled: every locale folds alike, so pass null.
using CFLocaleRef = const struct CFLocale*;
// With kCFCompareCaseInsensitive, replaces every character by its simple
// case fold: two strings that compare equal ignoring case fold to the same
// units. Other flags are ignored.
void CFStringFold(CFMutableStringRef string, CFStringCompareFlags flags, CFLocaleRef locale);

// Formatting, printf style: the flags - + space # 0 and ', width and
// precision (numbers or *), the length modifiers hh h l ll q L j z t, and
// the conversions d i o u x X D O U e E f F g G a A c C s S p @ and %%.
// %s and %c take 8-bit text, decoded in cStringEncoding (a byte invalid
// there fails the formatting); %S takes a NUL-terminated UTF-16 string, %C
// one UTF-16 unit, %@ a CoreFoundation object (a string inserts its text);
// null strings and objects insert "(null)". Formatting fails (null) at an
// unknown conversion, %n, a positional "n$" argument, a width or precision
// above 65,535, or a format that ends inside a directive.
CFStringRef CFStringCreateWithFormat(CFStringEncoding cStringEncoding, CFStringRef format, ...);
CFStringRef CFStringCreateWithFormatAndArguments(CFStringEncoding cStringEncoding, CFStringRef format,
                                                 va_list arguments);
// The same with the arguments taken from a block of pointer-sized words,
// one word per argument (and per * width or precision): integers from the
// word (those without a length modifier, or with h or hh, from its low 32
// bits), floating-point values from the word's bits as a double, pointers as
// the word. Formatting fails when it needs more than `count` words, and at
// %@ (a block of words holds no objects).
CFStringRef CFStringCreateWithFormatAndArgumentWords(CFStringEncoding cStringEncoding, CFStringRef format,
                                                     const uintptr_t* arguments, CFIndex count);
