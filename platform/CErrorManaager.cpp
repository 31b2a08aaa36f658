/*
 * Shows numbered alerts built from resource tables, and separately checks that the paths in string
 * lists exist. For an alert, the raw table is decoded into an ErrorEntry and released, then the
 * entry's strings are loaded, filled with arguments, cut to length and handed to the standard
 * alert. The file check fills the base folder into each path and stops at the first one missing.
 * The methods are static and share no state, so they need no set order of calls.
 */
#include "CErrorManaager.h"

#include "CFile.h"
#include "CInternetUtilities.h"
#include "CKeyboardUtilities.h"
#include "CMacFilePath.h"
#include "CTextUtilities.h"
#include "Dialogs.h"
#include "Resources.h"

namespace {

constexpr ResType kErrorTableType = 0x45727223;  // 'Err#'
constexpr SInt16 kStandardText = -1;

// High byte first: 01 02 gives 258. The cast makes FF FF -1, which is how a table asks for a
// button's standard text.
SInt16 Word(const unsigned char* bytes) { return static_cast<SInt16>(bytes[0] << 8 | bytes[1]); }

CErrorManaager::StringRef StringAt(const unsigned char* bytes) { return {Word(bytes), Word(bytes + 2)}; }

CString LoadString(CErrorManaager::StringRef string) {
  return CTextUtilities::GetLocalisedIndString(string.listID, string.index);
}

// The text as the alert takes it: what fits in 255 bytes of the default
// text encoding, whole characters only.
CString CutTo255Bytes(const CString& text) {
  char bytes[256];
  text.GetNarrowInBuffer(bytes, sizeof bytes);
  return CString(bytes);
}

// A button's text: the standard one (-1), none (0), or the string.
CFStringRef ButtonText(CErrorManaager::StringRef button, CFStringRef standardText, CString& holder) {
  // The index alone decides the first two cases. For a loaded string the result belongs to holder,
  // so the caller must keep holder alive until the alert has closed.
  if (button.index == kStandardText) return standardText;
  if (button.index == 0) return nullptr;
  holder = CutTo255Bytes(LoadString(button));
  return holder.GetCFString();
}

// Addresses go to the browser only when they are web addresses.
bool IsWebAddress(const CString& address) {
  return address.Find(CString("http://")) == 0 || address.Find(CString("https://")) == 0;
}

// The error table of the major number (its low 16 bits), or null.
Handle LoadErrorTable(unsigned long major) {
  // Resource ids are signed, so a major number of 40000 looks up id -25536.
  return GetResource(kErrorTableType, static_cast<ResID>(static_cast<UInt16>(major & 0xFFFF)));
}

}  // namespace

SInt16 CErrorManaager::CountEntries(const unsigned char* table, long size) {
  // A first word above 32767 reads as negative, and ReadEntry then refuses every minor number.
  return table != nullptr && size >= 2 ? Word(table) : 0;
}

bool CErrorManaager::ReadEntry(const unsigned char* table, long size, SInt16 minor, ErrorEntry& entry) {
  if (minor < 1 || minor > CountEntries(table, size)) return false;
  const long offset = 2 + kEntrySize * (minor - 1);
  // The count may promise more than the resource holds, so the real size is checked too. Minor 2
  // starts at 2 + 26 = 28 and needs a table of at least 54 bytes.
  if (offset + kEntrySize > size) return false;
  const unsigned char* at = table + offset;
  entry = ErrorEntry{Word(at),          StringAt(at + 2),  StringAt(at + 6),  StringAt(at + 10),
                     StringAt(at + 14), StringAt(at + 18), StringAt(at + 22)};
  return true;
}

CString CErrorManaager::FillPlaceholders(CString text, const CStringList& arguments) {
  // "%s of %s" with "2" and "5" becomes "2 of 5". Arguments beyond the last placeholder change
  // nothing.
  for (const CString& argument : arguments) text.Replace(CString("%s"), argument);
  return text;
}

CString CErrorManaager::FillFolder(const CString& format, const CString& folder) {
  CString result("");
  bool folderPlaced = false;
  const unsigned long length = format.GetLength();
  // A single pass copies the folder without scanning it again, so a percent sign in the folder's
  // own name survives, unlike in FillPlaceholders. The extra step of the index skips the second
  // unit of a pair. In a second "%s" the "%" and the "s" are copied one after the other.
  for (unsigned long at = 0; at < length; ++at) {
    const unsigned short unit = format.GetAt(at), next = format.GetAt(at + 1);
    if (unit == '%' && next == '%') {
      result += CString("%");
      ++at;
    } else if (unit == '%' && next == 's' && !folderPlaced) {
      result += folder;
      folderPlaced = true;
      ++at;
    } else {
      result += CString(unit);
    }
  }
  return result;
}

int CErrorManaager::DoErrorDialog(unsigned long major, unsigned long minor, const CStringList& messageArguments,
                                  const CStringList& explanationArguments) {
  Handle table = LoadErrorTable(major);
  if (table == nullptr) return 0;
  ErrorEntry entry{};
  const bool found = ReadEntry(reinterpret_cast<const unsigned char*>(*table), GetHandleSize(table),
                               static_cast<SInt16>(minor), entry);
  // The entry is a copy by now, so the table can go before the alert runs, whether or not the
  // entry was found.
  ReleaseResource(table);
  if (!found) return 0;

  // Filling comes before cutting, so long arguments count towards the 255 bytes.
  const CString message = CutTo255Bytes(FillPlaceholders(LoadString(entry.message), messageArguments));
  const CString explanation = CutTo255Bytes(FillPlaceholders(LoadString(entry.explanation), explanationArguments));
  // These own the button strings that param only refers to, so they must outlive RunStandardAlert.
  CString defaultText, cancelText, otherText;
  AlertStdCFStringAlertParamRec param{};
  GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
  param.movable = true;
  param.defaultText = ButtonText(entry.defaultButton, kAlertDefaultOKText, defaultText);
  param.cancelText = ButtonText(entry.cancelButton, kAlertDefaultCancelText, cancelText);
  param.otherText = ButtonText(entry.otherButton, kAlertDefaultOtherText, otherText);
  param.defaultButton = kAlertStdAlertOKButton;
  param.cancelButton = 0;
  // A kind the alert does not know is shown plain.
  const AlertType type = entry.alertType >= kAlertStopAlert && entry.alertType <= kAlertPlainAlert
                             ? entry.alertType
                             : AlertType{kAlertPlainAlert};
  DialogRef alert = nullptr;
  DialogItemIndex item = 0;
  // The alert runs only if it was created. A failure of either call gives 0, the same answer as a
  // missing entry.
  if (CreateStandardAlert(type, message.GetCFString(), explanation.GetCFString(), &param, &alert) != noErr ||
      RunStandardAlert(alert, nullptr, &item) != noErr) {
    return 0;
  }
  if (item == kAlertStdAlertOtherButton && entry.webAddress.listID != 0 && entry.webAddress.index != 0) {
    const CString address = LoadString(entry.webAddress);
    if (IsWebAddress(address)) CInternetUtilities::LaunchURL(address);
  }
  return item;
}

void CErrorManaager::TestErrorDialogs(unsigned long major) {
  SInt16 count = 0;
  // Only the count is needed here, as DoErrorDialog loads the table again for each entry.
  if (Handle table = LoadErrorTable(major)) {
    count = CountEntries(reinterpret_cast<const unsigned char*>(*table), GetHandleSize(table));
    ReleaseResource(table);
  }
  const CStringList messageArguments{CString("<<MAJOR 1>>"), CString("<<MAJOR 2>>")};
  const CStringList explanationArguments{CString("<<MINOR 1>>"), CString("<<MINOR 2>>")};
  // With a count of 32767 the increment would wrap to a negative number, still below the count;
  // the first test ends the loop there.
  for (SInt16 minor = 1; minor >= 1 && minor <= count; ++minor) {
    DoErrorDialog(major, static_cast<unsigned long>(minor), messageArguments, explanationArguments);
    if (CKeyboardUtilities::IsOptionDown()) break;
  }
}

bool CErrorManaager::CheckForFiles(short* stringListIDs, CString& missingFile, const CString& baseFolder) {
  if (stringListIDs == nullptr) return true;
  for (const short* list = stringListIDs; *list != 0; ++list) {
    for (short index = 1; index > 0; ++index) {
      const CString format = CTextUtilities::LoadStringFromStringList(*list, index);
      if (format.IsEmpty() && index == 1) return true;
      // An empty string after the first marks the end of this list only, and the check goes on
      // with the next list.
      if (format.IsEmpty()) break;
      const CString path = FillFolder(format, baseFolder);
      if (!CMacFilePath(path, CMacFilePath::kConvertPath).GetFile().Exists()) {
        missingFile = path;
        return false;
      }
    }
  }
  return true;
}

int CErrorManaager::CheckForPartitionChange(unsigned long, unsigned long) { return 0; }
