# The application's own Mac resources: the texts and facts it reads from its
# bundle's resource file at run time. The localised texts follow from the
# language's source (Strings_fr.r for the bundle itself).

# Where the registry file lives, below the user's Preferences folder
# ($XDG_CONFIG_HOME): folders and the file name, separated by ":".
resource 'STR ' 128 "Registry Path" {
  pstring "Brevane:Quorvin:Preferences Data"
}

# The version: 1.0.0 release, region 1 (France).
resource 'vers' 1 {
  byte 0x01 byte 0x00    # version 1.0.0
  byte 0x80 byte 0       # release, no pre-release
  word 1                 # region
  pstring "1.0"
  pstring "1.0, © Brevane"
}

# The shell's error table: 34 entries of thirteen words each: the alert's
# kind (0 stop, 1 note, 2 caution), then string list and index of the
# message, the explanation, the default, cancel and other buttons (index -1:
# the standard text; list and index 0: no button) and a web address. The
# texts are the localised lists 1002 (messages), 1003 (explanations) and
# 1013 (buttons).
resource 'Err#' 1000 "Shell Errors" {
  word 34
  word 0 word 1002 word 1 word 1003 word 1 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 1
  word 0 word 1002 word 2 word 1003 word 2 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 2
  word 0 word 1002 word 3 word 1003 word 3 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 3
  word 0 word 1002 word 4 word 1003 word 4 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 4
  word 2 word 1002 word 5 word 1003 word 5 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 5
  word 0 word 1002 word 6 word 1003 word 6 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 6
  word 0 word 1002 word 7 word 1003 word 7 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 7
  word 2 word 1002 word 8 word 1003 word 8 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 8
  word 2 word 1002 word 9 word 1003 word 9 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 9
  word 2 word 1002 word 10 word 1003 word 10 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 10
  word 0 word 1002 word 11 word 1003 word 11 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 11
  word 0 word 1002 word 12 word 1003 word 12 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 12
  word 2 word 1002 word 13 word 1003 word 13 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 13
  word 2 word 1002 word 14 word 1003 word 14 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 14
  word 2 word 1002 word 15 word 1003 word 15 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 15
  word 2 word 1002 word 16 word 1003 word 16 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 16
  word 2 word 1002 word 17 word 1003 word 17 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 17
  word 2 word 1002 word 18 word 1003 word 18 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 18
  word 2 word 1002 word 19 word 1003 word 19 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 19
  word 2 word 1002 word 20 word 1003 word 20 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 20
  word 2 word 1002 word 21 word 1003 word 21 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 21
  word 2 word 1002 word 22 word 1003 word 22 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 22
  word 1 word 1002 word 23 word 1003 word 23 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 23
  word 2 word 1002 word 24 word 1003 word 24 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 24
  word 2 word 1002 word 25 word 1003 word 25 word 1013 word 1 word 1013 word 2 word 0 word 0 word 0 word 0  # 25
  word 1 word 1002 word 26 word 1003 word 26 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 26
  word 0 word 1002 word 27 word 1003 word 27 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 27
  word 2 word 1002 word 28 word 1003 word 28 word 0 word -1 word 0 word 0 word 1013 word 3 word 0 word 0  # 28
  word 0 word 1002 word 29 word 1003 word 29 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 29
  word 0 word 1002 word 30 word 1003 word 30 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 30
  word 1 word 1002 word 31 word 1003 word 31 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 31
  word 1 word 1002 word 32 word 1003 word 32 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 32
  word 2 word 1002 word 33 word 1003 word 33 word 1013 word 4 word 1013 word 2 word 0 word 0 word 0 word 0  # 33
  word 0 word 1002 word 34 word 1003 word 34 word 0 word -1 word 0 word 0 word 0 word 0 word 0 word 0  # 34
}

# The language names by code: code n is item n + 1; they name the language
# folders of the data folder.
resource 'STR#' 1007 "Language Names" {
  strings
    "English"  # 1
    "French"  # 2
    "German"  # 3
    "Italian"  # 4
    "Dutch"  # 5
    "Swedish"  # 6
    "Spanish"  # 7
    "Danish"  # 8
    "Portuguese"  # 9
    "Norwegian"  # 10
    "Hebrew"  # 11
    "Japanese"  # 12
    "Arabic"  # 13
    "Finnish"  # 14
    "Greek"  # 15
    "Icelandic"  # 16
    "Maltese"  # 17
    "Turkish"  # 18
    "Croatian"  # 19
    "Traditional Chinese"  # 20
    "Urdu"  # 21
    "Hindi"  # 22
    "Thai"  # 23
    "Korean"  # 24
    "Lithuanian"  # 25
    "Polish"  # 26
    "Hungarian"  # 27
    "Estonian"  # 28
    "Latvian"  # 29
    "Sami"  # 30
    "Faroese"  # 31
    "Farsi"  # 32
    "Russian"  # 33
    "Simplified Chinese"  # 34
    "Flemish"  # 35
    "Irish"  # 36
    "Albanian"  # 37
    "Romanian"  # 38
    "Czech"  # 39
    "Slovak"  # 40
    "Slovenian"  # 41
    "Yiddish"  # 42
    "Serbian"  # 43
    "Macedonian"  # 44
    "Bulgarian"  # 45
    "Ukrainian"  # 46
    "Byelorussian"  # 47
    "Uzbek"  # 48
    "Kazakh"  # 49
    "Azerbaijani"  # 50
    "Azerbaijani Arabic"  # 51
    "Armenian"  # 52
    "Georgian"  # 53
    "Moldavian"  # 54
    "Kirghiz"  # 55
    "Tajiki"  # 56
    "Turkmen"  # 57
    "Mongolian"  # 58
    "Mongolian Cyrillic"  # 59
    "Pashto"  # 60
    "Kurdish"  # 61
    "Kashmiri"  # 62
    "Sindhi"  # 63
    "Tibetan"  # 64
    "Nepali"  # 65
    "Sanskrit"  # 66
    "Marathi"  # 67
    "Bengali"  # 68
    "Assamese"  # 69
    "Gujarati"  # 70
    "Punjabi"  # 71
    "Oriya"  # 72
    "Malayalam"  # 73
    "Kannada"  # 74
    "Tamil"  # 75
    "Telugu"  # 76
    "Sinhalese"  # 77
    "Burmese"  # 78
    "Khmer"  # 79
    "Lao"  # 80
    "Vietnamese"  # 81
    "Indonesian"  # 82
    "Tagalog"  # 83
    "Malay"  # 84
    "Malay Arabic"  # 85
    "Amharic"  # 86
    "Tigrinya"  # 87
    "Oromo"  # 88
    "Somali"  # 89
    "Swahili"  # 90
    "Kinyarwanda"  # 91
    "Rundi"  # 92
    "Nyanja"  # 93
    "Malagasy"  # 94
    "Esperanto"  # 95
    "Language 95"  # 96
    "Language 96"  # 97
    "Language 97"  # 98
    "Language 98"  # 99
    "Custom"  # 100
}


# The menu bars: 128 without the Aqua appearance, 129 with it. Menu 132
# (the File menu holding Quit) is taken out again once a bar is installed,
# since the application menu (128) holds Quit. An item "-" is a separator;
# the program gives the items their commands (About, Quit, Undo, Cut, Copy,
# Paste) by their places.
resource 'MBAR' 128 { word 3 word 128 word 132 word 130 }
resource 'MBAR' 129 { word 3 word 128 word 132 word 130 }

# A menu: id, width, height, definition, filler, enabled items (bit 0 the
# menu, bit n item n), title; then each item (name, icon, key, mark,
# style) and a zero byte.
resource 'MENU' 128 {
  word 128 word 0 word 0 word 0 word 0 long 0x7FFFFFFB
  pstring "Quorvin"
  pstring "À propos de Quorvin…" byte 0 byte 0 byte 0 byte 0
  pstring "-" byte 0 byte 0 byte 0 byte 0
  pstring "Quitter Quorvin" byte 0 byte 0x51 byte 0 byte 0
  byte 0
}
resource 'MENU' 130 {
  word 130 word 0 word 0 word 0 word 0 long 0x7FFFFFFF
  pstring "Édition"
  pstring "Annuler" byte 0 byte 0x5A byte 0 byte 0
  pstring "-" byte 0 byte 0 byte 0 byte 0
  pstring "Couper" byte 0 byte 0x58 byte 0 byte 0
  pstring "Copier" byte 0 byte 0x43 byte 0 byte 0
  pstring "Coller" byte 0 byte 0x56 byte 0 byte 0
  byte 0
}
resource 'MENU' 132 {
  word 132 word 0 word 0 word 0 word 0 long 0x7FFFFFFF
  pstring "Fichier"
  pstring "Quitter" byte 0 byte 0x51 byte 0 byte 0
  byte 0
}

# The names of keys as the program shows them: modifier, editing and
# navigation keys, and F1 to F15 (items 27 to 41). Item 24 is the name of a
# keypad key, a format taking the key's character. Items 5 to 7 name no key.
resource 'STR#' 20000 "Key Names" {
  strings
    "Command"  # 1
    "Shift"  # 2
    "Option"  # 3
    "Control"  # 4
    ""  # 5
    ""  # 6
    ""  # 7
    "Caps Lock"  # 8
    "Tab"  # 9
    "Space"  # 10
    "Left Arrow"  # 11
    "Right Arrow"  # 12
    "Up Arrow"  # 13
    "Down Arrow"  # 14
    "Help"  # 15
    "Clear"  # 16
    "Page Up"  # 17
    "Page Down"  # 18
    "Home"  # 19
    "End"  # 20
    "Escape"  # 21
    "Return"  # 22
    "Enter"  # 23
    "Keypad %c"  # 24
    "Delete"  # 25
    "Forward Delete"  # 26
    "F1"  # 27
    "F2"  # 28
    "F3"  # 29
    "F4"  # 30
    "F5"  # 31
    "F6"  # 32
    "F7"  # 33
    "F8"  # 34
    "F9"  # 35
    "F10"  # 36
    "F11"  # 37
    "F12"  # 38
    "F13"  # 39
    "F14"  # 40
    "F15"  # 41
}
