// Text operations around CString: the library-wide text encodings, the
// wildcard matcher, 16-bit C strings, the fixed Pascal and HFS string
// records, XML escaping, and string lists to and from C buffers and
// CoreFoundation arrays.
#pragma once

#include "CFArray.h"
#include "CGContext.h"
#include "Files.h"
#include "MacTypes.h"

class CString;
class CStringList;

class CTextUtilities {
 public:
  // The library-wide encodings, set once by the application's start-up
  // before other work. The default text encoding (initially Mac Roman)
  // serves every conversion that names none; the resource text encoding
  // (initially Mac Roman) decodes strings read from resources.
  static unsigned long GetDefaultTextEncoding() { return smDefaultTextEncoding; }
  static void SetDefaultTextEncoding(unsigned long encoding) { smDefaultTextEncoding = encoding; }
  static unsigned long GetResourceTextEncoding() { return smResourceTextEncoding; }
  static void SetResourceTextEncoding(unsigned long encoding) { smResourceTextEncoding = encoding; }
  // The encoding of the program's own string literals: always Mac Roman.
  static unsigned long GetSourceCodeTextEncoding() { return 0; }
  // When on, CopyStringToStr255 converts to Mac Roman whatever it is given.
  static void SetForceMacRomanOnStr255(bool force) { smForceMacRomanOnStr255 = force; }

  // Whether the text matches the pattern, in which "*" stands for one or
  // more units (never none) and every other unit for itself; without
  // caseSensitive both are lower-cased first. An empty pattern matches
  // nothing.
  static bool MatchPattern(const CString& pattern, const CString& text, bool caseSensitive);
  // The matcher proper: pattern from patternIndex against text from textIndex.
  static bool MatchPatternRecursive(const CString& pattern, unsigned long patternIndex, const CString& text,
                                    unsigned long textIndex);

  // 16-bit C strings.
  // Units before the 0 unit; 0 for null.
  static unsigned long wcslen_2(const unsigned short* string);
  // Copies min(length, capacity) units of the 0-terminated source, and a 0
  // unit when the source is shorter than the capacity; returns dest.
  static unsigned short* wcsncpy_2(unsigned short* dest, const unsigned short* src, unsigned long capacity);
  // CString::CompareNoCase of the two: -1, 0 or 1.
  static int wcsicmp_2(const unsigned short* a, const unsigned short* b);
  // The C library's token splitter: returns the token at *string and moves
  // *string past the delimiter that ends it (null after the last token).
  static char* strsep(char** string, const char* delimiters);

  // Fixed toolbox records; false when the text does not fit or a character
  // cannot be represented (the record's content is then not defined).
  static bool CopyStringToStr255(const CString& text, unsigned char (&record)[256], unsigned long encoding);
  static bool CopyStringToStrFileName(const CString& text, unsigned char (&record)[64], unsigned long encoding);
  static bool CopyStringToStr31(const CString& text, unsigned char (&record)[32], unsigned long encoding);
  // UTF-16, cut to 255 units; always true.
  static bool CopyStringToHFSUniStr255(const CString& text, HFSUniStr255& record);

  // Lists and other conversions.
  // The Win32 double-NUL list: each element NUL-terminated in the default
  // text encoding, then one more NUL, within size bytes; returns the bytes
  // written before the final NUL. An element that does not fit is cut and
  // ends the list.
  static long CopyStringListToBuffer(const CStringList& list, char* buffer, long size);
  // A new mutable array of the elements' CoreFoundation strings, in order,
  // not retained: valid while the list is unchanged. The caller releases it.
  static CFMutableArrayRef GetCFArrayFromCStringList(const CStringList& list);
  // The first four bytes of the text in the default encoding, first byte
  // highest, padded with spaces.
  static OSType GetOSTypeFromString(const CString& text);
  // The text with " & ' < > written as XML entities.
  static CString XMLEncodeString(const CString& text);
  // The index-th string (from 1) of the 'STR#' resource listID as a Pascal
  // string, found through the current resource chain; when that gives an
  // empty string, looked for again with the application's own resource
  // file current (the current file is then put back). Empty (length 0)
  // when neither has it.
  static void GetLocalisedIndString(unsigned char* str255, short listID, short index);
  // The same string decoded in the resource text encoding.
  static CString GetLocalisedIndString(short listID, short index);
  // Index 1 or more: the index-th string of the 'STR#' resource id, as
  // GetLocalisedIndString; index 0 or less: the 'STR ' resource id (a Pascal
  // string). Decoded in the resource text encoding; empty when missing.
  static CString LoadStringFromStringList(short id, short index);
  // The same from the bytes of a 'STR#' resource: a big-endian count, then
  // that many Pascal strings. Empty for an index outside the list or a list
  // cut short.
  static CString GetIndStringFromList(const unsigned char* list, long size, short index);
  // Text in the Appearance Manager's theme fonts (Appearance.h), always in
  // the active state. The size the text takes: on entry size.width is the
  // wrapping width and size.height the height there is (both as whole
  // numbers); on return the measured width and height. On failure the
  // error, and a size of 0 by 0.
  static OSStatus GetThemeTextDimensions(const CString& text, CGSize& size, unsigned short themeFont, bool wrapToWidth);
  // Draws the text inside the box: measured (wrapping at the box's width
  // when asked), placed at the top (verticalPlacement 0), centred (1) or at
  // the bottom (-1) of the box, the measured width over the whole box
  // height first erased in the current port when asked (at the left for
  // horizontalJustification 0, centred for 1, at the right for -1), then
  // drawn with that justification into the context (a view's, flipped), or
  // into the current port when it is null. The measuring error, or the
  // drawing's result.
  static OSStatus DrawTextBox(const CString& text, unsigned short themeFont, const Rect& box,
                              short horizontalJustification, short verticalPlacement, bool wrapToWidth,
                              CGContextRef context, bool eraseFirst);
  // Shortens the text to fit width pixels in the theme font, with an
  // ellipsis at the end (truncation 0) or in the middle (0x4000); true,
  // with the text replaced, when it was shortened.
  static bool TruncateString(CString& text, unsigned short themeFont, short width, short truncation);

  // The pieces between occurrences of the separator (found ignoring case).
  // Empty pieces count, except after a trailing separator.
  static CStringList SplitString(const CString& text, const CString& separator);

 private:
  static inline unsigned long smDefaultTextEncoding = 0;
  static inline unsigned long smResourceTextEncoding = 0;
  static inline bool smForceMacRomanOnStr255 = false;
};

// The definitions of CString and CStringList, which the operations above
// take and return.
#include "CString.h"
