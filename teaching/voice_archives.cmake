# quorvin_voice_archive(<name> <lang> <table>... [CLIPS <list>])
# Speaks every "clip = words" line of the tables with espeak-ng (make_voices)
# and packs the clips as IMA ADPCM items "clip.raw" into <name>.idx and
# <name>.dat in the program's data folder. With CLIPS, the list must name
# exactly the tables' clips. Equal tables give byte-identical archives.
set(QUORVIN_MAKE_VOICES "${CMAKE_CURRENT_LIST_DIR}/tools/make_voices/make_voices")
function(quorvin_voice_archive name lang)
  cmake_parse_arguments(V "" "CLIPS" "" ${ARGN})
  set(tables "")
  foreach(table ${V_UNPARSED_ARGUMENTS})
    get_filename_component(table "${table}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND tables "${table}")
  endforeach()
  set(check "")
  if(V_CLIPS)
    get_filename_component(clips "${V_CLIPS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(check --clips "${clips}")
  endif()
  set(stage "${CMAKE_CURRENT_BINARY_DIR}/${name}_clips")
  set(base "${QUORVIN_DATA_FOLDER}/${name}")
  add_custom_command(OUTPUT "${base}.idx" "${base}.dat"
                     COMMAND ${CMAKE_COMMAND} -E make_directory "${QUORVIN_DATA_FOLDER}"
                     COMMAND python3 "${QUORVIN_MAKE_VOICES}" --lang ${lang} --out "${stage}" ${check} ${tables}
                     COMMAND dat_tool pack --adpcm "${base}" "${stage}"
                     DEPENDS dat_tool "${QUORVIN_MAKE_VOICES}" ${tables} ${clips}
                     COMMENT "Speaking the voice archive ${name}")
  add_custom_target(voice_archive_${name} ALL DEPENDS "${base}.idx" "${base}.dat")
endfunction()

# quorvin_tone(<file> <seconds> <hertz>): a sine tone of raw 22,050 Hz 16-bit
# mono samples in the program's data folder, made by sox.
function(quorvin_tone file seconds hertz)
  set(target "${QUORVIN_DATA_FOLDER}/${file}")
  add_custom_command(OUTPUT "${target}"
                     COMMAND ${CMAKE_COMMAND} -E make_directory "${QUORVIN_DATA_FOLDER}"
                     COMMAND sox -R -D -n -r 22050 -c 1 -b 16 -e signed-integer -L -t raw "${target}"
                             synth ${seconds} sine ${hertz} vol 0.4
                     COMMENT "Making the tone ${file}")
  string(MAKE_C_IDENTIFIER "${file}" id)
  add_custom_target(tone_${id} ALL DEPENDS "${target}")
endfunction()
