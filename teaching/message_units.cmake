# quorvin_message_unit(<name> <source>... [FOLDER <folder>]
#                      [FORMATS <formats table>] [CLIPS <clip list>])
# Compiles readable message sources into the message unit <name>
# (<name>.CEL and <name>.STR) with message_tool whenever a source or the tool
# changes. With FORMATS or CLIPS the sources are first checked by
# "message_tool lint", and a finding fails the build. The unit goes to the
# program's data folder (QUORVIN_DATA_FOLDER) or to FOLDER; relative sources are taken from the current source
# folder. The target message_unit_<name> builds it with everything; its
# properties UNIT_FOLDER and UNIT_SOURCES say where the unit is and what it
# is made of.
function(quorvin_message_unit name)
  cmake_parse_arguments(U "" "FOLDER;FORMATS;CLIPS" "" ${ARGN})
  if(U_FOLDER)
    get_filename_component(folder "${U_FOLDER}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  else()
    set(folder "${QUORVIN_DATA_FOLDER}")
  endif()
  set(sources "")
  foreach(source ${U_UNPARSED_ARGUMENTS})
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sources "${source}")
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "quorvin_message_unit(${name}): no sources")
  endif()
  set(lint_options "")
  set(lint_inputs "")
  foreach(option FORMATS CLIPS)
    if(U_${option})
      get_filename_component(file "${U_${option}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      string(TOLOWER "--${option}" flag)
      list(APPEND lint_options "${flag}" "${file}")
      list(APPEND lint_inputs "${file}")
    endif()
  endforeach()
  set(lint_command "")
  if(lint_options)
    set(lint_command COMMAND message_tool lint ${lint_options} ${sources})
  endif()
  set(outputs "${folder}/${name}.CEL" "${folder}/${name}.STR")
  add_custom_command(OUTPUT ${outputs}
                     ${lint_command}
                     COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
                     COMMAND message_tool compile "${folder}/${name}" ${sources}
                     DEPENDS message_tool ${sources} ${lint_inputs} COMMENT "Compiling message unit ${name}")
  add_custom_target(message_unit_${name} ALL DEPENDS ${outputs})
  set_target_properties(message_unit_${name} PROPERTIES UNIT_FOLDER "${folder}" UNIT_SOURCES "${sources}")
endfunction()
