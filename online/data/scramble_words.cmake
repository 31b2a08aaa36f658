# Turns the chat word list (one word a line; leading and trailing blanks
# belong to the word) into the program's built-in table: each word's bytes
# XORed with one key byte, written as a C++ array of byte strings, so that
# no word stands in the program as text.
#   cmake -DWORDS=<list> -DOUTPUT=<file.inc> -DKEY=<0..255> -P scramble_words.cmake
file(READ "${WORDS}" hex HEX)
string(LENGTH "${hex}" length)
set(entries "")
set(word "")
set(index 0)
while(index LESS length)
  string(SUBSTRING "${hex}" ${index} 2 byte)
  math(EXPR index "${index} + 2")
  if(byte STREQUAL "0a" OR byte STREQUAL "0d")
    if(NOT word STREQUAL "")
      string(APPEND entries "    \"${word}\",\n")
    endif()
    set(word "")
    continue()
  endif()
  math(EXPR scrambled "0x${byte} ^ ${KEY}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" scrambled "${scrambled}")
  string(LENGTH "${scrambled}" digits)
  if(digits EQUAL 1)
    set(scrambled "0${scrambled}")
  endif()
  string(APPEND word "\\x${scrambled}")
endwhile()
if(NOT word STREQUAL "")
  string(APPEND entries "    \"${word}\",\n")
endif()
file(WRITE "${OUTPUT}.new"
     "// Written by scramble_words.cmake from chat_words.txt; do not edit.\n"
     "inline constexpr unsigned char kBuiltInWordKey = ${KEY};\n"
     "inline constexpr const char* kBuiltInWords[] = {\n${entries}    \"\",\n};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
