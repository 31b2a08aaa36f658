// Rewriting dialog templates to the skinned classes, and the dialog
// creators built on it. Every read is checked against the source's size and
// every write against the target's: a template that ends early or whose
// rewritten form does not fit is refused.
#include "dialog_template.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "WinMemory.h"
#include "WinModules.h"
#include "WinResources.h"
#include "WinServices.h"
#include "error_box.h"

namespace {

constexpr WORD kOrdinalMarker = 0xFFFF;
constexpr std::size_t kItemAlignment = 4;
constexpr std::size_t kStandardHeaderBytes = 18;
constexpr std::size_t kExtendedHeaderBytes = 26;
constexpr std::size_t kStandardItemBytes = 18;
constexpr std::size_t kExtendedItemBytes = 24;
// Where the fields the rewriting looks at lie in each fixed part.
constexpr std::size_t kStandardHeaderStyle = 0, kStandardHeaderCount = 8;
constexpr std::size_t kExtendedHeaderStyle = 12, kExtendedHeaderCount = 16;
constexpr std::size_t kExtendedItemExStyle = 4, kExtendedItemStyle = 8, kExtendedItemId = 20;
constexpr DWORD kSetFontStyle = 0x40;
constexpr DWORD kBitmapButtonStyle = 0x80;  // BS_BITMAP
constexpr DWORD kPrecomposed = 1;           // MB_PRECOMPOSED

// The class atoms of dialog templates, as the file holds them.
constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082, kListBoxAtom = 0x0083,
               kComboBoxAtom = 0x0085;

struct AtomReplacement {
  WORD atom;
  const char* className;
};
constexpr AtomReplacement kAtomReplacements[] = {
    {kButtonAtom, "CGUIBmpButton"}, {kEditAtom, "CGUIEdit"},         {kStaticAtom, "CGUIStatic"},
    {kListBoxAtom, "CGUIListWnd"},  {kComboBoxAtom, "CGUIComboBox"},
};

struct NameReplacement {
  const char* standard;
  const char* skinned;
};
constexpr NameReplacement kNameReplacements[] = {
    {"SysTabControl32", "CGUITabWnd"},
    {"RICHEDIT", "CGUIColorText"},
};

// Reads the source: each read advances and a read past the end fails the
// walk (later reads answer 0 and move nothing).
class SourceCursor {
 public:
  SourceCursor(const BYTE* data, std::size_t size) : mData(data), mSize(data != nullptr ? size : 0) {}

  bool Ok() const { return mOk; }
  const BYTE* Take(std::size_t count) {
    if (!mOk || count > mSize - mAt) {
      mOk = false;
      return nullptr;
    }
    const BYTE* at = mData + mAt;
    mAt += count;
    return at;
  }
  WORD Word() {
    WORD value = 0;
    if (const BYTE* at = Take(sizeof value)) std::memcpy(&value, at, sizeof value);
    return value;
  }
  // The word as stored little-endian (a class or title atom).
  WORD LittleEndianWord() {
    const BYTE* at = Take(sizeof(WORD));
    return at != nullptr ? static_cast<WORD>(at[0] | at[1] << 8) : 0;
  }
  WORD PeekWord() const {
    WORD value = 0;
    if (mOk && mSize - mAt >= sizeof value) std::memcpy(&value, mData + mAt, sizeof value);
    return value;
  }
  // A NUL-terminated UTF-16 string with its terminator: its first byte and
  // its size in bytes.
  const BYTE* String(std::size_t& bytes) {
    const std::size_t start = mAt;
    while (mOk && Word() != 0) {
    }
    bytes = mAt - start;
    return mOk ? mData + start : nullptr;
  }
  void AlignTo(std::size_t unit) {
    if (mAt % unit != 0) Take(unit - mAt % unit);
  }

 private:
  const BYTE* mData;
  std::size_t mSize;
  std::size_t mAt = 0;
  bool mOk = true;
};

// Writes the target: a write that does not fit fails the walk and writes
// nothing more.
class TargetCursor {
 public:
  TargetCursor(BYTE* data, std::size_t size) : mData(data), mSize(data != nullptr ? size : 0) {}

  bool Ok() const { return mOk; }
  std::size_t Offset() const { return mAt; }
  BYTE* Put(const void* bytes, std::size_t count) {
    if (!mOk || count > mSize - mAt) {
      mOk = false;
      return nullptr;
    }
    BYTE* at = mData + mAt;
    if (bytes != nullptr) std::memcpy(at, bytes, count);
    else std::memset(at, 0, count);
    mAt += count;
    return at;
  }
  void Word(WORD value) { Put(&value, sizeof value); }
  // Zeros up to the next multiple of the unit.
  void AlignTo(std::size_t unit) {
    if (mAt % unit != 0) Put(nullptr, unit - mAt % unit);
  }
  // Text of the system code page as a terminated UTF-16 string.
  void Text(const char* text) {
    std::array<WCHAR, 64> wide{};
    const int units =
        MultiByteToWideChar(GetACP(), kPrecomposed, text, -1, wide.data(), static_cast<int>(wide.size()));
    if (units <= 0) {
      mOk = false;
      return;
    }
    wide[static_cast<std::size_t>(units) - 1] = 0;
    Put(wide.data(), static_cast<std::size_t>(units) * sizeof(WCHAR));
  }

 private:
  BYTE* mData;
  std::size_t mSize;
  std::size_t mAt = 0;
  bool mOk = true;
};

DWORD ReadDword(const BYTE* at) {
  DWORD value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void WriteDword(BYTE* at, DWORD value) { std::memcpy(at, &value, sizeof value); }

WORD ReadWord(const BYTE* at) {
  WORD value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Whether the UTF-16 string (size in bytes, terminator included) spells the
// ASCII name, letters compared without regard to case.
bool SameName(const BYTE* string, std::size_t bytes, const char* name) {
  const std::size_t units = bytes / sizeof(WORD) - 1;
  if (units != std::strlen(name)) return false;
  for (std::size_t index = 0; index < units; ++index) {
    const WORD unit = ReadWord(string + index * sizeof(WORD));
    const auto lower = [](unsigned letter) { return letter >= 'A' && letter <= 'Z' ? letter + 32 : letter; };
    if (unit > 0x7F || lower(unit) != lower(static_cast<unsigned char>(name[index]))) return false;
  }
  return true;
}

// A menu, title or class field copied as it is: none, a marker with its
// word, or a string with its terminator.
void CopyNameOrOrdinal(SourceCursor& source, TargetCursor& target) {
  if (source.PeekWord() == kOrdinalMarker) {
    target.Put(source.Take(2 * sizeof(WORD)), 2 * sizeof(WORD));
    return;
  }
  std::size_t bytes = 0;
  const BYTE* string = source.String(bytes);
  if (string != nullptr) target.Put(string, bytes);
}

void CopyDialogClass(SourceCursor& source, TargetCursor& target) {
  if (source.PeekWord() == 0 && source.Ok()) {
    source.Word();
    target.Text(kSkinnedDialogClassName);
    return;
  }
  CopyNameOrOrdinal(source, target);
}

void RewriteFont(SourceCursor& source, TargetCursor& target, bool extended) {
  source.Word();  // point size
  target.Word(kSkinnedDialogPointSize);
  if (extended) {
    source.Word();  // weight
    target.Word(kSkinnedDialogWeight);
    target.Put(source.Take(2), 2);  // italic, character set
  }
  std::size_t bytes = 0;
  source.String(bytes);
  target.Text(kSkinnedDialogFaceName);
}

// The header with its menu, class, title and font fields; the item count.
WORD RewriteHeader(SourceCursor& source, TargetCursor& target, bool extended) {
  const std::size_t headerBytes = extended ? kExtendedHeaderBytes : kStandardHeaderBytes;
  const BYTE* header = source.Take(headerBytes);
  target.Put(header, headerBytes);
  if (header == nullptr) return 0;
  const DWORD style = ReadDword(header + (extended ? kExtendedHeaderStyle : kStandardHeaderStyle));
  const WORD count = ReadWord(header + (extended ? kExtendedHeaderCount : kStandardHeaderCount));
  CopyNameOrOrdinal(source, target);  // menu
  CopyDialogClass(source, target);
  CopyNameOrOrdinal(source, target);  // title
  if ((style & kSetFontStyle) != 0) RewriteFont(source, target, extended);
  return count;
}

const char* SkinnedClassOfAtom(WORD atom) {
  for (const AtomReplacement& entry : kAtomReplacements) {
    if (entry.atom == atom) return entry.className;
  }
  return nullptr;
}

// The item's class field, replaced or copied.
void RewriteItemClass(SourceCursor& source, TargetCursor& target) {
  if (source.PeekWord() == kOrdinalMarker) {
    source.Word();
    const WORD atom = source.LittleEndianWord();
    if (!source.Ok()) return;
    if (const char* skinned = SkinnedClassOfAtom(atom)) {
      target.Text(skinned);
      return;
    }
    const BYTE stored[4] = {0xFF, 0xFF, static_cast<BYTE>(atom & 0xFF), static_cast<BYTE>(atom >> 8)};
    target.Put(stored, sizeof stored);
    return;
  }
  std::size_t bytes = 0;
  const BYTE* name = source.String(bytes);
  if (name == nullptr) return;
  for (const NameReplacement& entry : kNameReplacements) {
    if (SameName(name, bytes, entry.standard)) {
      target.Text(entry.skinned);
      return;
    }
  }
  target.Put(name, bytes);
}

// The styles an extended template's skinned items take on.
void MarkExtendedItem(BYTE* fixed, WORD atom) {
  if (atom == kEditAtom || atom == kListBoxAtom) {
    WriteDword(fixed + kExtendedItemExStyle, ReadDword(fixed + kExtendedItemExStyle) | kSkinnedBorderExStyle);
  }
  const auto id = static_cast<std::int32_t>(ReadDword(fixed + kExtendedItemId));
  if (atom == kButtonAtom && id >= kFirstBitmapButtonId) {
    WriteDword(fixed + kExtendedItemStyle, ReadDword(fixed + kExtendedItemStyle) | kBitmapButtonStyle);
  }
}

// Creation data: its size word, then that many bytes directly after it.
void CopyCreationData(SourceCursor& source, TargetCursor& target) {
  const WORD size = source.Word();
  if (!source.Ok()) return;
  target.Word(size);
  if (size != 0) target.Put(source.Take(size), size);
}

void RewriteItem(SourceCursor& source, TargetCursor& target, bool extended) {
  source.AlignTo(kItemAlignment);
  target.AlignTo(kItemAlignment);
  const std::size_t fixedBytes = extended ? kExtendedItemBytes : kStandardItemBytes;
  const BYTE* sourceFixed = source.Take(fixedBytes);
  BYTE* fixed = target.Put(sourceFixed, fixedBytes);
  if (fixed == nullptr) return;
  if (extended && source.PeekWord() == kOrdinalMarker) {
    // The atom after the marker, read ahead; a field cut short fails the
    // class's own read below.
    SourceCursor ahead = source;
    ahead.Word();
    const WORD atom = ahead.LittleEndianWord();
    if (ahead.Ok()) MarkExtendedItem(fixed, atom);
  }
  RewriteItemClass(source, target);
  CopyNameOrOrdinal(source, target);  // title
  CopyCreationData(source, target);
}

}  // namespace

std::size_t CustomizeDialogTemplate(void* target, std::size_t targetSize, const void* source,
                                    std::size_t sourceSize) {
  SourceCursor in(static_cast<const BYTE*>(source), sourceSize);
  TargetCursor out(static_cast<BYTE*>(target), targetSize);
  const bool extended = sourceSize >= 2 * sizeof(WORD) &&
                        ReadWord(static_cast<const BYTE*>(source) + sizeof(WORD)) == kOrdinalMarker;
  const WORD count = RewriteHeader(in, out, extended);
  for (WORD index = 0; index < count && in.Ok() && out.Ok(); ++index) RewriteItem(in, out, extended);
  return in.Ok() && out.Ok() ? out.Offset() : 0;
}

namespace {

// The module's dialog template rewritten into a new block of
// kCustomTemplateBytes (to be freed with GlobalFree); null for a template
// that cannot be rewritten. `found` tells whether the resource exists.
void* RewrittenTemplate(HINSTANCE module, LPCSTR name, bool& found) {
  const HRSRC resource = FindResourceA(module, name, RT_DIALOG);
  found = resource != nullptr;
  if (resource == nullptr) return nullptr;
  const HGLOBAL loaded = LoadResource(module, resource);
  const void* bytes = LockResource(loaded);
  void* block = bytes != nullptr ? GlobalAlloc(GPTR, kCustomTemplateBytes) : nullptr;
  if (block != nullptr &&
      CustomizeDialogTemplate(block, kCustomTemplateBytes, bytes, SizeofResource(module, resource)) == 0) {
    block = GlobalFree(block);
  }
  FreeResource(loaded);
  FreeResource(reinterpret_cast<HGLOBAL>(resource));
  return block;
}

void ShowMissingTemplate(HWND owner) {
  char text[1024] = {};
  LoadStringA(GetModuleHandleA(nullptr), kMissingDialogTemplateString, text, sizeof text);
  ErrorBox(owner, "%s", text);
}

}  // namespace

HWND DoCreateDialogParam(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter) {
  bool found = false;
  void* rewritten = RewrittenTemplate(module, name, found);
  if (!found) ShowMissingTemplate(owner);
  if (rewritten == nullptr) return nullptr;
  const HWND dialog = CreateDialogIndirectParamA(module, rewritten, owner, procedure, parameter);
  GlobalFree(rewritten);
  return dialog;
}

INT_PTR DoDialogBoxParam(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter) {
  bool found = false;
  void* rewritten = RewrittenTemplate(module, name, found);
  if (!found) ShowMissingTemplate(owner);
  if (rewritten == nullptr) return -1;
  const INT_PTR result = DialogBoxIndirectParamA(module, rewritten, owner, procedure, parameter);
  GlobalFree(rewritten);
  return result;
}
