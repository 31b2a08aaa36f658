// The browser of a dialog: listing a folder through the filter, moving
// between folders, and what the action button does.
#include <cstdlib>
#include <cstring>

#include "CFURL.h"
#include "Folders.h"
#include "nav_dialog.h"

namespace {

using navhost::BrowserEntry;
using navhost::DialogKind;
using navhost::DialogState;

// A folder is read in batches of this many items; 70 items come as 32, 32 and 6. ReadFolder sizes
// its three stack arrays by it, so the number passed to FSGetCatalogInfoBulk must not exceed it.
constexpr ItemCount kListingBatch = 32;
// Deeper folder chains than this are cut short in the path pop-up.
constexpr size_t kLongestChain = 256;

// A failed lookup counts as "not a folder", so ShowFolder turns an item that has vanished away
// with dirNFErr.
bool IsFolder(const FSRef& ref) {
  FSCatalogInfo info{};
  return FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
         (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
}

// Reads the finderInfo bytes, so the caller must have asked for kFSCatInfoFinderInfo. Either sign
// is enough: a leading dot in the name or the Finder's invisible flag.
bool IsInvisible(const std::u16string& name, const FSCatalogInfo& info) {
  UInt16 finderFlags = 0;  // at the same place in the Finder information of files and folders
  std::memcpy(&finderFlags, info.finderInfo + 8, sizeof finderFlags);
  return (!name.empty() && name.front() == u'.') || (finderFlags & kIsInvisible) != 0;
}

// The item an alias stands for, unless the dialog keeps aliases as they
// are; the item itself otherwise, and for a broken alias.
FSRef ResolvedItem(NavDialogRef dialog, const FSRef& ref, bool* isFolder) {
  // FSResolveAliasFile overwrites the reference it is given, so it works on a copy, and a failed
  // resolution hands back the untouched original.
  FSRef target = ref;
  Boolean isAlias = false, aliasOfFolder = false;
  // On these early ways out *isFolder is not written, so the caller must have set it beforehand.
  // With kNavDontResolveAliases an alias of a folder therefore stays listed as a file.
  if ((dialog->flags & kNavDontResolveAliases) != 0 || FSIsAliasFile(&ref, &isAlias, &aliasOfFolder) != noErr ||
      !isAlias) {
    return target;
  }
  Boolean targetIsFolder = false, wasAliased = false;
  if (FSResolveAliasFile(&target, true, &targetIsFolder, &wasAliased) != noErr) return ref;
  if (isFolder != nullptr) *isFolder = targetIsFolder;
  return target;
}

// Every item of the folder, with what the browser needs of it.
OSStatus ReadFolder(NavDialogRef dialog, const FSRef& folder, std::vector<BrowserEntry>& items) {
  FSIterator iterator = nullptr;
  // A flat iteration yields the folder's direct children only, not what lies inside them.
  OSStatus status = FSOpenIterator(&folder, kFSIterateFlat, &iterator);
  if (status != noErr) return status;
  FSCatalogInfo infos[kListingBatch];
  FSRef refs[kListingBatch];
  HFSUniStr255 names[kListingBatch];
  do {
    ItemCount count = 0;
    // The call that reports errFSNoMoreItems can still deliver a last, partly filled batch. The
    // items are therefore handled first and the status is tested only at the foot of the loop.
    status = FSGetCatalogInfoBulk(iterator, kListingBatch, &count, nullptr, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo,
                                  infos, refs, nullptr, names);
    for (ItemCount i = 0; i < count; ++i) {
      std::u16string name(reinterpret_cast<const char16_t*>(names[i].unicode), names[i].length);
      // The test needs the real name, so it comes before an empty name gets its placeholder.
      if ((dialog->flags & kNavAllowInvisibleFiles) == 0 && IsInvisible(name, infos[i])) continue;
      if (name.empty()) name = u"\uFFFD";  // a name that is not UTF-8 on disk
      bool isFolder = (infos[i].nodeFlags & kFSNodeIsDirectoryMask) != 0;
      // Only the folder flag is wanted here. The entry keeps the alias's own reference, and
      // OpenEntry resolves it again when the user opens it.
      if (!isFolder) ResolvedItem(dialog, refs[i], &isFolder);
      // In a save dialog only folders, and aliases of them, can be selected; in an open dialog
      // every entry can.
      items.push_back({refs[i], std::move(name), isFolder, isFolder || dialog->kind == DialogKind::kGetFile});
    }
  } while (status == noErr);
  FSCloseIterator(iterator);
  // Running out of items is the normal end. After any other error the vector may hold part of the
  // folder, which ShowFolder throws away.
  return status == errFSNoMoreItems ? OSStatus{noErr} : status;
}

// Asks the filter about the item; true to list it.
bool FilterAccepts(NavDialogRef dialog, const BrowserEntry& entry) {
  if (dialog->filter == nullptr) return true;
  AEDesc item{typeNull, nullptr};
  // An item that cannot be described to the filter is left out of the list.
  if (AECreateDesc(typeFSRef, &entry.ref, sizeof entry.ref, &item) != noErr) return false;
  // For an alias of a folder the filter is told "folder", while the descriptor still holds the
  // alias itself.
  NavFileOrFolderInfo info{0, entry.isFolder, true};
  // The filter is the caller's code and may dispose of the dialog. ShowFolder's guard keeps the
  // record in memory until this returns, and ShowFolder then checks whether the dialog is still
  // live.
  const bool accepted = dialog->filter(&item, &info, dialog->userData, kNavFilteringBrowserList);
  AEDisposeDesc(&item);
  return accepted;
}

// The folder, its parent, and so on up to the volume's root.
std::vector<FSRef> ChainOf(const FSRef& folder, std::vector<std::u16string>& names) {
  // Chain and names grow together, so the same index means the same folder in both. A folder two
  // levels below the root gives three entries, itself first and the root last.
  std::vector<FSRef> chain;
  FSRef current = folder;
  while (chain.size() < kLongestChain) {
    HFSUniStr255 name{};
    FSRef parent{};
    if (FSGetCatalogInfo(&current, kFSCatInfoNone, nullptr, &name, nullptr, &parent) != noErr) break;
    chain.push_back(current);
    names.emplace_back(reinterpret_cast<const char16_t*>(name.unicode), name.length);
    if (names.back().empty()) names.back() = u"\uFFFD";
    // An all-zero parent reference marks the root and ends the walk.
    static const FSRef kNoRef{};
    if (std::memcmp(&parent, &kNoRef, sizeof parent) == 0) break;
    current = parent;
  }
  return chain;
}

void RebuildPathPopup(NavDialogRef dialog) {
  std::vector<std::u16string> names;
  // The chain and the menu must be rebuilt together: ChooseChainFolder takes menu item n to be
  // locationChain[n - 1].
  dialog->locationChain = ChainOf(dialog->location, names);
  navhost::SetPopupItems(dialog->pathPopup, names);
}

void TellNewLocation(NavDialogRef dialog) {
  AEDesc location{typeNull, nullptr};
  if (AECreateDesc(typeFSRef, &dialog->location, sizeof dialog->location, &location) != noErr) return;
  navhost::SendNavEvent(dialog, kNavCBNewLocation, &location);
  AEDisposeDesc(&location);
}

// Shows the folder and tells the procedure that the user moved there.
void MoveTo(NavDialogRef dialog, const FSRef& folder) {
  // This outer guard has to span both calls. A filter may dispose of the dialog during ShowFolder,
  // whose own guard ends on return; without this one the dialog would be freed before
  // TellNewLocation reads its location. ShowFolder reports noErr in that case too, and
  // SendNavEvent then drops the event.
  navhost::BusyGuard busy(dialog);
  if (navhost::ShowFolder(dialog, folder) == noErr) TellNewLocation(dialog);
}

std::u16string TypedName(NavDialogRef dialog) {
  CFStringRef text = nullptr;
  if (GetControlData(dialog->nameField, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr ||
      text == nullptr) {
    return u"";
  }
  std::u16string units = navhost::UnitsOfString(text);
  CFRelease(text);
  return units;
}

void Save(NavDialogRef dialog) {
  const std::u16string name = TypedName(dialog);
  // The colon separates the parts of a classic Mac path, so it cannot be part of a file name. Such
  // a name, like an empty one, leaves the dialog open and unchanged.
  if (name.empty() || name.find(u':') != std::u16string::npos) return;
  FSRef existing;
  // Looks the name up in the shown folder: fnfErr is the usual answer for a new file, noErr means
  // that something of that name exists.
  const OSStatus found = FSMakeFSRefUnicode(&dialog->location, name.size(),
                                            reinterpret_cast<const UniChar*>(name.data()), 0, &existing);
  if (found != noErr && found != fnfErr) return;  // not a name, or the folder has gone
  bool replacing = false;
  if (found == noErr) {
    // A folder of that name is never replaced; the dialog just stays open.
    if (IsFolder(existing)) return;
    if ((dialog->flags & kNavDontConfirmReplacement) == 0) {
      navhost::BusyGuard busy(dialog);
      // The dialog may be disposed of while the alert is up, so a "Replace" answer counts only if
      // the dialog is still live afterwards.
      if (!navhost::ConfirmReplace(dialog, name) || !navhost::IsLiveDialog(dialog)) return;
    }
    replacing = true;
  }
  // The outcome is stored before Finish, because the event procedure may ask for the reply while
  // it handles the user action. Nothing is written to disk here: the reply names the folder and
  // the file name.
  dialog->chosen = dialog->location;
  dialog->chosenName = name;
  dialog->replacing = replacing;
  navhost::Finish(dialog, kNavUserActionSaveAs);
}

}  // namespace

void navhost::DefaultLocation(FSRef& location) {
  // The false asks only for an existing Documents folder; none is created.
  if (FSFindFolder(kOnSystemDisk, kDocumentsFolderType, false, &location) == noErr) return;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    CFStringRef path = CFStringCreateWithBytes(reinterpret_cast<const UInt8*>(home),
                                               static_cast<CFIndex>(std::strlen(home)), kCFStringEncodingUTF8, false);
    CFURLRef url = path != nullptr ? CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true) : nullptr;
    // CFURLGetFSRef may already have filled in the location when the folder test fails; the volume
    // lookup below then overwrites it.
    const bool found = url != nullptr && CFURLGetFSRef(url, &location) && IsFolder(location);
    if (url != nullptr) CFRelease(url);
    if (path != nullptr) CFRelease(path);
    if (found) return;
  }
  // With no volume number given, index 1 picks the boot volume.
  FSGetVolumeInfo(kFSInvalidVolumeRefNum, 1, nullptr, kFSVolInfoNone, nullptr, nullptr, &location);
}

OSStatus navhost::ShowFolder(NavDialogRef dialog, const FSRef& folder) {
  if (!IsFolder(folder)) return dirNFErr;
  // The listing is read into local vectors, so an error leaves what the dialog shows as it was.
  std::vector<BrowserEntry> items;
  const OSStatus status = ReadFolder(dialog, folder, items);
  if (status != noErr) return status;
  BusyGuard busy(dialog);
  std::vector<BrowserEntry> shown;
  for (BrowserEntry& item : items) {
    const bool accepted = FilterAccepts(dialog, item);
    // Checked after each filter call, since any of them may have disposed of the dialog. The guard
    // frees it on return, if it is the last one.
    if (!IsLiveDialog(dialog)) return noErr;
    if (accepted) shown.push_back(std::move(item));
  }
  dialog->location = folder;
  dialog->entries = std::move(shown);
  // From now on kNavCtlSetLocation lists a folder at once instead of only noting where to start.
  dialog->listed = true;
  // Selection and top row are indexes into the old entries, so they are reset before the button
  // and the browser are updated from the new ones.
  dialog->selected = -1;
  dialog->firstShown = 0;
  RebuildPathPopup(dialog);
  UpdateActionButton(dialog);
  RedrawBrowser(dialog);
  return noErr;
}

void navhost::OpenEntry(NavDialogRef dialog, int index) {
  // The index is -1 when nothing is selected, so the action button then does nothing.
  if (index < 0 || index >= static_cast<int>(dialog->entries.size())) return;
  // A copy, because moving to another folder replaces the entries and would leave a reference
  // dangling.
  const BrowserEntry entry = dialog->entries[static_cast<size_t>(index)];
  if (entry.isFolder) {
    MoveTo(dialog, ResolvedItem(dialog, entry.ref, nullptr));
    return;
  }
  if (dialog->kind != DialogKind::kGetFile || !entry.selectable) return;
  // An alias of a file yields the file it stands for; a broken alias yields the alias itself.
  dialog->chosen = ResolvedItem(dialog, entry.ref, nullptr);
  dialog->chosenName.clear();
  Finish(dialog, kNavUserActionOpen);
}

void navhost::Accept(NavDialogRef dialog) {
  if (dialog->state != DialogState::kRunning) return;
  if (dialog->kind == DialogKind::kGetFile) {
    OpenEntry(dialog, dialog->selected);
  } else {
    Save(dialog);
  }
}

void navhost::Finish(NavDialogRef dialog, NavUserAction action) {
  // A dialog ends once. The state changes before the events go out, so a second Finish or Accept
  // from inside the event procedure is refused here.
  if (dialog->state != DialogState::kRunning) return;
  BusyGuard busy(dialog);
  dialog->state = DialogState::kEnded;
  // Must be set before the events: SendNavEvent copies it into the record, and NavDialogGetReply
  // decides by it whether there is a selection.
  dialog->action = action;
  SendNavEvent(dialog, kNavCBUserAction, nullptr);
  SendNavEvent(dialog, kNavCBTerminate, nullptr);
  EndModalLoop(dialog);
  // If the procedure disposed of the dialog during one of the events, NavDialogDispose has already
  // hidden the window, and the guard frees the record on the way out.
  if (dialog->disposed) return;
  WindowRef parent = nullptr;
  if (GetSheetWindowParent(dialog->window, &parent) == noErr && parent != nullptr) HideSheetWindow(dialog->window);
  HideWindow(dialog->window);
}

void navhost::ChooseChainFolder(NavDialogRef dialog, int item) {
  // Menu items count from 1, and item 1 is the folder already shown. With a chain of three, items
  // 2 and 3 move; 1 and 4 only put the pop-up back.
  if (item <= 1 || item > static_cast<int>(dialog->locationChain.size())) {
    SetControl32BitValue(dialog->pathPopup, 1);
    return;
  }
  // A copy, since the move rebuilds locationChain.
  const FSRef folder = dialog->locationChain[static_cast<size_t>(item - 1)];
  MoveTo(dialog, folder);
  // A successful move has already reset the pop-up; this covers a failed one, which would leave it
  // on the folder picked. The move may also have freed the dialog, hence the check.
  if (IsLiveDialog(dialog)) SetControl32BitValue(dialog->pathPopup, 1);
}

void navhost::MakeNewFolder(NavDialogRef dialog) {
  // Tries "untitled folder", then "untitled folder 2" up to "untitled folder 100". The creation
  // call itself reports a name in use, so no separate lookup is needed; any other error ends the
  // attempt.
  for (int number = 1; number <= 100; ++number) {
    std::u16string name = u"untitled folder";
    if (number > 1) {
      for (char c : " " + std::to_string(number)) name += static_cast<char16_t>(c);
    }
    FSRef made;
    const OSErr error = FSCreateDirectoryUnicode(&dialog->location, name.size(),
                                                 reinterpret_cast<const UniChar*>(name.data()), kFSCatInfoNone,
                                                 nullptr, &made, nullptr, nullptr);
    if (error == dupFNErr) continue;
    if (error == noErr) MoveTo(dialog, made);
    return;
  }
}

void navhost::SetPopupItems(ControlRef popup, const std::vector<std::u16string>& items) {
  MenuRef menu = nullptr;
  if (CreateNewMenu(0, 0, &menu) != noErr) return;
  for (const std::u16string& item : items) {
    CFStringRef text = StringOfUnits(item);
    AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
    if (text != nullptr) CFRelease(text);
  }
  SetControlData(popup, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof menu, &menu);
  ReleaseMenu(menu);
  SetControl32BitValue(popup, 1);
}

CFStringRef navhost::StringOfUnits(const std::u16string& units) {
  // The caller owns the string and must release it; it can be null when creation fails.
  return CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(units.data()),
                                      static_cast<CFIndex>(units.size()));
}

std::u16string navhost::UnitsOfString(CFStringRef string) {
  // The string must not be null; OptionText and TypedName check before they call.
  const CFIndex length = CFStringGetLength(string);
  std::u16string units(static_cast<size_t>(length), u'\0');
  if (length > 0) CFStringGetCharacters(string, CFRangeMake(0, length), reinterpret_cast<UniChar*>(units.data()));
  return units;
}

std::string navhost::Utf8OfUnits(const std::u16string& units) {
  CFStringRef string = StringOfUnits(units);
  if (string == nullptr) return {};
  const CFRange range = CFRangeMake(0, CFStringGetLength(string));
  CFIndex size = 0;
  // Runs twice: with no buffer it only measures, then it fills a string of exactly that size. One
  // "é" unit, for instance, needs two bytes. Units that cannot be converted, such as half a
  // surrogate pair, become '?'.
  CFStringGetBytes(string, range, kCFStringEncodingUTF8, '?', false, nullptr, 0, &size);
  std::string utf8(static_cast<size_t>(size), '\0');
  CFStringGetBytes(string, range, kCFStringEncodingUTF8, '?', false, reinterpret_cast<UInt8*>(utf8.data()), size,
                   nullptr);
  CFRelease(string);
  return utf8;
}
