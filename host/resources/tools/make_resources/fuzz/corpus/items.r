resource 'TEST' 1 { byte -1 word 0x10 long 7 type 'ABCD' text "a\x00" strings "x" "y" hex "0a" }
