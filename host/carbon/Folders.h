// The Folder Manager: the user's well-known folders, after the XDG base
// directory rules.
//
//   'pref' Preferences          $XDG_CONFIG_HOME, else ~/.config
//   'asup' Application Support  $XDG_DATA_HOME, else ~/.local/share
//   'temp' Temporary Items      $TMPDIR, else /tmp
//   'desk' Desktop              ~/Desktop
//   'docs' Documents            ~/Documents
//   'trsh' Trash                $XDG_DATA_HOME/Trash/files (the freedesktop.org Trash)
//
// An environment variable that does not hold an absolute path counts as
// unset; "~" is $HOME, else the user's home folder from the user database.
// Every volume and domain gives the same folders.
//
// Beside each item in Trash/files the Trash keeps a record,
// Trash/info/<name>.trashinfo, of the item's original path and the local time
// it was deleted, from which the desktop's file manager shows where the item
// came from and puts it back.
#pragma once

#include "Files.h"

enum : SInt16 {
  kOnSystemDisk = -32768,
  kOnAppropriateDisk = -32767,
  kSystemDomain = -32766,
  kLocalDomain = -32765,
  kNetworkDomain = -32764,
  kUserDomain = -32763,
};

enum : OSType {
  kPreferencesFolderType = 0x70726566,          // 'pref'
  kApplicationSupportFolderType = 0x61737570,   // 'asup'
  kTemporaryFolderType = 0x74656D70,            // 'temp'
  kDesktopFolderType = 0x6465736B,              // 'desk'
  kDocumentsFolderType = 0x646F6373,            // 'docs'
  kTrashFolderType = 0x74727368,                // 'trsh'
};

// The folder, made (with its missing parents, readable by the user alone)
// when asked; fnfErr when it is missing and not to be made, or the type is
// not one of the above.
OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

// Claims a name in the Trash for the existing item before it is moved there:
// writes the item's record, created exclusively so that no other program
// takes the name meanwhile (Trash/info is made when missing). The name goes
// in as the one wanted; while an item or a record of that name is in the
// Trash, " 1", " 2", ... are appended; the claimed name comes out.
OSErr HostFSClaimTrashName(const FSRef* item, HFSUniStr255* name);
// Gives up a claimed name whose item did not reach the Trash: removes its
// record.
OSErr HostFSReleaseTrashName(const HFSUniStr255* name);
