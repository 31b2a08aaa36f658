# A small resource file in the shapes the application's own resources take.
resource 'vers' 1 {
  byte 0x01 byte 0x23    # version 1.2.3
  byte 0x80 byte 0       # release
  word 0                 # region
  pstring "1.2.3"
  pstring "1.2.3, \xA9 Quorvin"
}

resource 'STR#' 1007 "Languages" {
  strings "English" "Français" "Deutsch"
}

resource 'Err#' -4960 {
  long -43 type 'APPL' hex "00 ff"
}
