// Reading dialog templates, field by field and bounded by the template's
// bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "CString.h"
#include "WinDialogTemplates.h"

// Records point straight at this array, so it needs static storage.
const WCHAR Wyndle::kSystemClassNameDialogWide[] = {'#', '3', '2', '7', '7', '0', 0};

namespace {

constexpr WORD kOrdinalMarker = 0xFFFF;
constexpr std::size_t kFaceUnits = LF_FACESIZE - 1;
// Item extended-style bits the dialog does not pass on.
constexpr DWORD kDroppedItemExStyle = 0x800;

// Walks a template: each read advances, and a read past the end marks the
// walk failed (later reads answer 0 and move nothing).
class TemplateCursor {
 public:
  // A null end leaves mLeft at SIZE_MAX, so the walk is bounded only by what the template says. An
  // end before the data leaves nothing to read.
  explicit TemplateCursor(Wyndle::TemplateBytes bytes) : mAt(bytes.data) {
    if (bytes.data == nullptr) {
      mOk = false;
    } else if (bytes.end != nullptr) {
      mLeft = bytes.end >= bytes.data ? static_cast<std::size_t>(bytes.end - bytes.data) : 0;
    }
  }

  bool Ok() const { return mOk; }
  const BYTE* At() const { return mOk ? mAt : nullptr; }

  void Skip(std::size_t count) {
    if (!mOk || count > mLeft) {
      mOk = false;
      return;
    }
    mAt += count;
    mLeft -= count;
  }
  // Moves to the next address that is a multiple of `unit`.
  void AlignTo(std::size_t unit) {
    // Alignment follows the memory address, not the offset in the template: at an address ending
    // in 6 with unit 4, two bytes are skipped.
    const std::size_t past = reinterpret_cast<std::uintptr_t>(mAt) % unit;
    if (past != 0) Skip(unit - past);
  }
  BYTE Byte() { return Read<BYTE>(); }
  WORD Word() { return Read<WORD>(); }
  DWORD Dword() { return Read<DWORD>(); }
  // The cast restores the sign: 0xFFFF becomes -1, not 65535.
  int SignedWord() { return static_cast<std::int16_t>(Word()); }

  // A NUL-terminated UTF-16 string at the next even address; null when its
  // end lies past the template's.
  LPCWSTR String() {
    AlignTo(2);
    if (!mOk) return nullptr;
    const auto* start = reinterpret_cast<LPCWSTR>(mAt);
    // Word also answers 0 when the bytes run out, which ends the loop; mOk then tells a real
    // terminator from a failed read.
    while (mOk && Word() != 0) {
    }
    return mOk ? start : nullptr;
  }
  // None (null), an ordinal (as an integer resource value) or a string.
  LPCWSTR NameOrOrdinal() {
    AlignTo(2);
    if (!mOk || mLeft < sizeof(WORD)) {
      mOk = false;
      return nullptr;
    }
    WORD first = 0;
    // Peeks without advancing, because a string's first unit must still be there for String. The
    // length check above keeps this copy in bounds.
    std::memcpy(&first, mAt, sizeof first);
    if (first == 0) {
      Skip(sizeof(WORD));
      return nullptr;
    }
    if (first == kOrdinalMarker) {
      Skip(sizeof(WORD));
      // The bytes FF FF 80 00 give the pointer value 0x80, which IsString tells from a real
      // address by its size.
      const WORD ordinal = Word();
      return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(ordinal));
    }
    return String();
  }

 private:
  template <typename Value>
  Value Read() {
    Value value{};
    // Copied bytewise because fields need not be aligned for their type. Skip repeats the bounds
    // test and records the failure, so a value that does not fit comes back as 0.
    if (mOk && sizeof value <= mLeft) std::memcpy(&value, mAt, sizeof value);
    Skip(sizeof value);
    return mOk ? value : Value{};
  }

  const BYTE* mAt;
  std::size_t mLeft = SIZE_MAX;
  bool mOk = true;
};

struct Geometry {
  int x, y, cx, cy;
};

Geometry ReadGeometry(TemplateCursor& cursor) {
  Geometry geometry{};
  geometry.x = cursor.SignedWord();
  geometry.y = cursor.SignedWord();
  geometry.cx = cursor.SignedWord();
  geometry.cy = cursor.SignedWord();
  return geometry;
}

void PlaceRecord(CREATESTRUCTW& create, const Geometry& geometry) {
  create.x = geometry.x;
  create.y = geometry.y;
  create.cx = geometry.cx;
  create.cy = geometry.cy;
}

void CopyFace(LPCWSTR face, LOGFONTW& font) {
  // A null face, as from a failed String, gives an empty name; a longer one is cut so that the
  // terminator still fits.
  std::size_t length = 0;
  while (face != nullptr && length < kFaceUnits && face[length] != 0) ++length;
  if (length != 0) std::memcpy(font.lfFaceName, face, length * sizeof(WCHAR));
  font.lfFaceName[length] = 0;
}

void ReadFont(TemplateCursor& cursor, bool extended, LOGFONTW& font) {
  // The point size is stored as read, with no scaling to pixels. The plain form goes straight on
  // to the face name.
  font.lfHeight = cursor.Word();
  if (extended) {
    font.lfWeight = cursor.Word();
    font.lfItalic = cursor.Byte();
    font.lfCharSet = cursor.Byte();
  }
  CopyFace(cursor.String(), font);
}

bool IsString(const void* name) { return reinterpret_cast<std::uintptr_t>(name) > 0xFFFF; }

}  // namespace

std::size_t Wyndle::TemplateSize(TemplateBytes bytes) {
  // A byte count, just enough for the version and signature that IsExtendedDialogTemplate tests.
  constexpr std::size_t kLeadingWords = 4;
  if (bytes.data == nullptr) return 0;
  if (bytes.end == nullptr) return kLeadingWords;
  return bytes.end > bytes.data ? static_cast<std::size_t>(bytes.end - bytes.data) : 0;
}

const BYTE* Wyndle::ExtractDialog(TemplateBytes bytes, bool extended, HINSTANCE module, HWND parent,
                                  CREATESTRUCTW& create, LOGFONTW& font, WORD& itemCount) {
  // Outputs are reset first, so a refused template leaves itemCount at 0 and the class null,
  // though other fields may already be filled.
  create = CREATESTRUCTW{};
  font = LOGFONTW{};
  itemCount = 0;
  create.hInstance = module;
  create.hwndParent = parent;
  TemplateCursor cursor(bytes);
  if (extended) {
    // Skips 8 bytes. The extended form then stores the extended style before the style, the
    // reverse of the plain form.
    cursor.Skip(2 * sizeof(WORD) + sizeof(DWORD));  // version, signature, help id
    create.dwExStyle = cursor.Dword();
    create.style = static_cast<LONG>(cursor.Dword());
  } else {
    create.style = static_cast<LONG>(cursor.Dword());
    create.dwExStyle = cursor.Dword();
  }
  const WORD count = cursor.Word();
  PlaceRecord(create, ReadGeometry(cursor));
  // The result is dropped, but the read must stay: it moves the cursor to the class.
  cursor.NameOrOrdinal();  // the menu: dialogs here have none
  const LPCWSTR className = cursor.NameOrOrdinal();
  create.lpszName = cursor.NameOrOrdinal();
  // The font fields exist only when this bit is set; reading them without it would consume the
  // first item's bytes.
  if ((create.style & DS_SETFONT) != 0) ReadFont(cursor, extended, font);
  // One check covers all the reads above, since a failed cursor stays failed. Only after it does a
  // null class mean that the template names none.
  if (!cursor.Ok()) return nullptr;
  create.lpszClass = className != nullptr ? className : kSystemClassNameDialogWide;
  itemCount = count;
  return cursor.At();
}

const BYTE* Wyndle::ExtractDialogItem(TemplateBytes bytes, bool extended, HINSTANCE module, HWND parent,
                                      CREATESTRUCTW& create) {
  create = CREATESTRUCTW{};
  TemplateCursor cursor(bytes);
  // The address returned for the previous item may be unaligned, so it can be passed back in as
  // bytes.data as it is.
  cursor.AlignTo(sizeof(DWORD));
  DWORD exStyle = 0;
  if (extended) {
    cursor.Skip(sizeof(DWORD));  // help id
    exStyle = cursor.Dword();
    create.style = static_cast<LONG>(cursor.Dword());
  } else {
    create.style = static_cast<LONG>(cursor.Dword());
    exStyle = cursor.Dword();
  }
  PlaceRecord(create, ReadGeometry(cursor));
  const WORD id = cursor.Word();
  // From the aligned start, the fields up to the id take 4 + 4 + 4 + 8 + 2 = 26 bytes, so this
  // moves to 28, past the upper half.
  if (extended) cursor.AlignTo(sizeof(DWORD));  // the id's upper half
  create.lpszClass = cursor.NameOrOrdinal();
  create.lpszName = cursor.NameOrOrdinal();
  cursor.AlignTo(sizeof(WORD));
  const WORD dataSize = cursor.Word();
  // Taken before the skip, while the cursor still stands on the first data byte. A size that runs
  // past the end fails the skip and refuses the item.
  const BYTE* data = cursor.At();
  cursor.Skip(dataSize);
  if (!cursor.Ok()) return nullptr;
  create.lpCreateParams = dataSize != 0 ? const_cast<BYTE*>(data) : nullptr;
  create.hInstance = module;
  create.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id));
  create.hwndParent = parent;
  // An extended style of 0xA00 becomes 0x204: bit 0x4 is added and 0x800 removed.
  create.dwExStyle = (exStyle | WS_EX_NOPARENTNOTIFY) & ~kDroppedItemExStyle;
  return cursor.At();
}

void Wyndle::ExtractAnsiTemplate(const CREATESTRUCTW& wide, CREATESTRUCTA& ansi) {
  // Name and class need separate buffers, or converting the class would overwrite the name already
  // stored in the record.
  static std::string name;
  static std::string className;
  const auto convert = [](LPCWSTR text, std::string& buffer) -> LPCSTR {
    // Null and ordinals pass through unchanged and leave the buffer alone; dereferencing them as
    // text would read an invalid address.
    if (!IsString(text)) return reinterpret_cast<LPCSTR>(text);
    buffer = CString(text).GetNarrow();
    return buffer.c_str();
  };
  ansi.lpCreateParams = wide.lpCreateParams;
  ansi.hInstance = wide.hInstance;
  ansi.hMenu = wide.hMenu;
  ansi.hwndParent = wide.hwndParent;
  ansi.cy = wide.cy;
  ansi.cx = wide.cx;
  ansi.y = wide.y;
  ansi.x = wide.x;
  ansi.style = wide.style;
  ansi.lpszName = convert(wide.lpszName, name);
  ansi.lpszClass = convert(wide.lpszClass, className);
  ansi.dwExStyle = wide.dwExStyle;
}
