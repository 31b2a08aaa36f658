# The application's texts in English.
# Generated lists are numbered in the comments; each item's role is the
# one the code that reads it gives.

# Version lines of the about panel: 1 the version (%s: its number), 3 the line under it.
resource 'STR#' 1000 "Versions" {
  strings
    "%s"  # 1
    "Quorvin"  # 2
    "Brevane's chess game"  # 3
}

# Web pages: the product, support, updates and the help page (item 4).
resource 'STR#' 1001 "Addresses" {
  strings
    "https://quorvin.brevane.example/en/"  # 1
    "https://quorvin.brevane.example/en/support/"  # 2
    "https://quorvin.brevane.example/en/updates/"  # 3
    "https://quorvin.brevane.example/en/support/help/"  # 4
}

# Messages of the error table 1000, by entry.
resource 'STR#' 1002 "Error Messages" {
  strings
    "The file “%s” cannot be found."  # 1
    "An unexpected error occurred."  # 2
    "Quorvin needs a newer version of Mac OS X."  # 3
    "There is not enough memory available."  # 4
    "The preferences file cannot be read."  # 5
    "Quorvin needs a newer version of QuickTime."  # 6
    "Your graphics card has too little video memory."  # 7
    "Your graphics card has little video memory."  # 8
    "The switch to full screen failed."  # 9
    "This display mode needs more video memory than your card has."  # 10
    "No suitable screen was found."  # 11
    "The amount of video memory cannot be determined."  # 12
    "The chosen display mode is no longer available."  # 13
    "The chosen screen is no longer attached."  # 14
    "The gamma could not be set."  # 15
    "The graphics card has changed."  # 16
    "3D acceleration is not available."  # 17
    "Anti-aliasing is not available."  # 18
    "The game window cannot be created."  # 19
    "A data file is damaged."  # 20
    "A data file cannot be copied."  # 21
    "The preferences folder cannot be reached."  # 22
    "Your mail program will open to write to Quorvin's support."  # 23
    "The check for updates failed."  # 24
    "A report named “%s” already exists."  # 25
    "This is a test alert."  # 26
    "Quorvin cannot start while the Classic environment is running."  # 27
    "Your graphics card has a known problem with Quorvin."  # 28
    "Your processor is too slow for Quorvin."  # 29
    "Your computer has too little memory for Quorvin."  # 30
    "The preferences have been reset."  # 31
    "Quorvin must restart to apply your settings."  # 32
    "The folder “%s” cannot be changed."  # 33
    "The access rights could not be changed."  # 34
}

# Explanations of the error table 1000, by entry.
resource 'STR#' 1003 "Error Explanations" {
  strings
    "Reinstall Quorvin to restore it."  # 1
    "Quit Quorvin and start it again."  # 2
    "Version needed: %s or later."  # 3
    "Quit other applications and try again."  # 4
    "The default settings will be used."  # 5
    "Version needed: %s or later."  # 6
    "Quorvin needs at least %s MB of video memory; %s MB are recommended."  # 7
    "The minimum is %s MB and %s MB are recommended; the game may be slow."  # 8
    "The game goes on in a window."  # 9
    "The default mode will be used."  # 10
    "Check how your screens are attached."  # 11
    "Update the system or your graphics card's driver."  # 12
    "Choose another mode in the options."  # 13
    "Choose another screen in the options."  # 14
    "The system's gamma stays in effect."  # 15
    "The video settings have been reset."  # 16
    "The game will be slow."  # 17
    "Anti-aliasing is turned off."  # 18
    "Quit Quorvin and start it again."  # 19
    "Reinstall Quorvin to repair it."  # 20
    "The file that came with Quorvin will be used."  # 21
    "Check the access rights of your Preferences folder."  # 22
    "Describe your problem and attach the support report."  # 23
    "Check your Internet connection."  # 24
    "Do you want to replace it?"  # 25
    "Error alerts are shown correctly."  # 26
    "Quit Classic, then start Quorvin again."  # 27
    "The game may not be drawn correctly. See our web site for more."  # 28
    "Quorvin needs a processor of at least %s MHz."  # 29
    "Quorvin needs at least %s MB of memory."  # 30
    "Your earlier settings could not be read."  # 31
    "Quorvin will close and start again."  # 32
    "Do you allow Quorvin to widen its access rights? You will be asked for an administrator's password."  # 33
    "Some files stay read-only."  # 34
}

# Labels: 64 the publisher line, 80 language, 83 controller, 84 no controller, 90 the developer line.
resource 'STR#' 1004 "Labels" {
  strings
    ""  # 1
    ""  # 2
    ""  # 3
    ""  # 4
    ""  # 5
    ""  # 6
    ""  # 7
    ""  # 8
    ""  # 9
    ""  # 10
    ""  # 11
    ""  # 12
    ""  # 13
    ""  # 14
    ""  # 15
    ""  # 16
    ""  # 17
    ""  # 18
    ""  # 19
    ""  # 20
    ""  # 21
    ""  # 22
    ""  # 23
    ""  # 24
    ""  # 25
    ""  # 26
    ""  # 27
    ""  # 28
    ""  # 29
    ""  # 30
    ""  # 31
    ""  # 32
    ""  # 33
    ""  # 34
    ""  # 35
    ""  # 36
    ""  # 37
    ""  # 38
    ""  # 39
    ""  # 40
    ""  # 41
    ""  # 42
    ""  # 43
    ""  # 44
    ""  # 45
    ""  # 46
    ""  # 47
    ""  # 48
    ""  # 49
    ""  # 50
    ""  # 51
    ""  # 52
    ""  # 53
    ""  # 54
    ""  # 55
    ""  # 56
    ""  # 57
    ""  # 58
    ""  # 59
    ""  # 60
    ""  # 61
    ""  # 62
    ""  # 63
    "Published by Brevane"  # 64
    ""  # 65
    ""  # 66
    ""  # 67
    ""  # 68
    ""  # 69
    ""  # 70
    ""  # 71
    ""  # 72
    ""  # 73
    ""  # 74
    ""  # 75
    ""  # 76
    ""  # 77
    ""  # 78
    ""  # 79
    "Language:"  # 80
    ""  # 81
    ""  # 82
    "Controller:"  # 83
    "No particular controller"  # 84
    ""  # 85
    ""  # 86
    ""  # 87
    ""  # 88
    ""  # 89
    "Developed by Brevane"  # 90
}

# The default language's code.
resource 'STR#' 1005 "Default Language" {
  strings
    "0"  # 1
}

# Texts the game asks of the shell: the manual's and the help's file names,
# the save-format names and the file chooser's titles and messages.
resource 'STR#' 1006 "Game Texts" {
  strings
    "Manuel de Quorvin.html"  # 1 the manual, in the data folder
    "Aide de Quorvin.html"  # 2 the help document, in the data folder
    "Quorvin game"  # 3 save formats: a saved game
    "PGN game"  # 4
    "Text (moves)"  # 5 the two text exports of a game
    "Text (moves and comments)"  # 6
    "Quorvin tournament"  # 7
    "Personality"  # 8
    "Opening book"  # 9
    "Window layout"  # 10
    "Game database"  # 11
    "BMP picture"  # 12
    "Program"  # 13
    "All files"  # 14
    "New game database"  # 15 file chooser titles and messages
    "Name the new game database."  # 16
    "Open a game database"  # 17
    "Choose the game database to open."  # 18
    "Open a PGN file"  # 19
    "Choose the PGN file to open."  # 20
    "Export to PGN"  # 21
    "Name the PGN file to export to."  # 22
    "Open"  # 23
    "Choose the file to open."  # 24
    "Save"  # 25
    "Name the file to save."  # 26
}

# The options dialog and its panels; 74 is the away message.
resource 'STR#' 1008 "Options" {
  strings
    "Screen"  # 1
    "Choose Quorvin's screen:"  # 2
    "Video"  # 3
    "Display"  # 4
    "Resolution:"  # 5
    "Colours:"  # 6
    "Refresh:"  # 7
    "Anti-aliasing:"  # 8
    "No anti-aliasing"  # 9
    "2 samples"  # 10
    "4 samples"  # 11
    "Startup"  # 12
    "Check for updates automatically"  # 13
    "Show this window at the next start"  # 14
    "Hold the Command key at start to see this window again."  # 15
    "Testing"  # 16
    "Show performance statistics"  # 17
    "Corner:"  # 18
    "Top left"  # 19
    "Top right"  # 20
    "Bottom left"  # 21
    "Bottom right"  # 22
    "Debug"  # 23
    "Full screen"  # 24
    "Quorvin Options"  # 25
    "OK"  # 26
    "Available screens"  # 27
    "Product Web Page"  # 28
    "Show Every Error Dialog"  # 29
    "Quorvin will restart to apply your settings."  # 30
    "Cancel"  # 31
    "Support"  # 32
    "The support report describes your computer and your installation. It is saved on your Desktop."  # 33
    "Our support web site answers the most common questions."  # 34
    "Support Web Site"  # 35
    "If you need more help, create a report and send it to our support team by e-mail."  # 36
    "Create Report"  # 37
    ""  # 38
    "Mail Support"  # 39
    "Quorvin can look for a newer version each time it starts."  # 40
    "Only the version number is sent: nothing personal leaves your computer."  # 41
    "The product's web page has the latest news."  # 42
    "Support address: %s"  # 43
    "The report was saved on the Desktop."  # 44
    "Desktop"  # 45
    "%d x %d"  # 46
    "%s Hz"  # 47
    "(stretched)"  # 48
    "Desktop colours"  # 49
    "Thousands of colours"  # 50
    "Millions of colours"  # 51
    "Settings"  # 52
    "Arguments"  # 53
    "One-shot settings"  # 54
    "Use the command line"  # 55
    "Advanced"  # 56
    "Last checked %d days ago."  # 57
    "Never checked for updates."  # 58
    "About"  # 59
    "Web Site"  # 60
    "Credits"  # 61
    "Product Page"  # 62
    "Writing report…"  # 63
    "The report was not saved."  # 64
    "System version"  # 65
    "Extras"  # 66
    "Quorvin can pause iTunes while you play."  # 67
    "The music resumes when you quit Quorvin."  # 68
    "Pause iTunes"  # 69
    "Quorvin can tell iChat that you are away."  # 70
    "Your status becomes available again when you quit Quorvin."  # 71
    "Set iChat away"  # 72
    "Message:"  # 73
    "Playing chess with Quorvin"  # 74
    "Graphics card"  # 75
    "Video memory"  # 76
    "Adjust gamma"  # 77
    "Dark"  # 78
    "Light"  # 79
}

# Web address formats taking the product key (and list 1010 item 1); 5 the support mailbox.
resource 'STR#' 1009 "Web Formats" {
  strings
    "https://quorvin.brevane.example/en/%s/%s"  # 1
    "https://quorvin.brevane.example/en/%s/%s/help"  # 2
    "https://quorvin.brevane.example/en/%s/updates"  # 3
    "https://quorvin.brevane.example/en/%s/product"  # 4
    "support-%s@brevane.example"  # 5
    "https://quorvin.brevane.example/en/%s/%s/product"  # 6
}

# The platform's name in web addresses.
resource 'STR#' 1010 "Platform" {
  strings
    "mac"  # 1
}

# The debug panel's check boxes.
resource 'STR#' 1011 "Debug Options" {
  strings
    "Blank all screens in full screen"  # 1
    "Fade when entering full screen"  # 2
    "Restore resolution when suspended"  # 3
    "Release the mouse when suspended"  # 4
    "Show assertion alerts"  # 5
    "Pause when suspended"  # 6
    "Pause timers when suspended"  # 7
    "Pause sound when suspended"  # 8
    "Pause movies when suspended"  # 9
}

resource 'STR#' 1012 "Language names in this language" {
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


# Button texts of the error alerts.
resource 'STR#' 1013 "Alert Buttons" {
  strings
    "Replace"  # 1
    "Cancel"  # 2
    "More Info"  # 3
    "Allow"  # 4
    "Quit"  # 5
}

