# The grown-ups' words: po/*.po (one per language, English is the messages' own) compiled at build time into a
# table the game reads (generated/words.cpp, in dc_game: the same in a desktop and a browser build) and, on a
# desktop, into the translated desktop entry. Needs gettext's msgfmt and msgattrib (tools/setup.sh).
find_program(DOLLCAKE_MSGFMT msgfmt REQUIRED)
find_program(DOLLCAKE_MSGATTRIB msgattrib REQUIRED)
set(DOLLCAKE_PO_DIR "${CMAKE_SOURCE_DIR}/po")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DOLLCAKE_PO_DIR}/LINGUAS")
file(STRINGS "${DOLLCAKE_PO_DIR}/LINGUAS" _linguas REGEX "^[^#]")
string(REGEX MATCHALL "[^ \t]+" DOLLCAKE_LANGUAGES "${_linguas}")
set(_po_files "${DOLLCAKE_PO_DIR}/dollcake.pot")
foreach(lang IN LISTS DOLLCAKE_LANGUAGES)
  if(NOT lang MATCHES "^[a-z][a-z][a-z]?(_[A-Z][A-Z])?$")
    message(FATAL_ERROR "po/LINGUAS: \"${lang}\" is not a language code")
  endif()
  list(APPEND _po_files "${DOLLCAKE_PO_DIR}/${lang}.po")
endforeach()

set(_words "${CMAKE_BINARY_DIR}/generated/words.cpp")
add_custom_command(
  OUTPUT "${_words}"
  COMMAND "${CMAKE_COMMAND}" -DMSGFMT=${DOLLCAKE_MSGFMT} -DMSGATTRIB=${DOLLCAKE_MSGATTRIB}
          -DPO_DIR=${DOLLCAKE_PO_DIR} "-DLANGUAGES=${DOLLCAKE_LANGUAGES}" -DOUT=${_words}
          -P "${DOLLCAKE_PO_DIR}/words.cmake"
  DEPENDS ${_po_files} "${DOLLCAKE_PO_DIR}/words.cmake" "${DOLLCAKE_PO_DIR}/LINGUAS"
  COMMENT "Compiling the grown-ups' words (po/) into ${_words}"
  VERBATIM)
# One target makes it, so a parallel build never writes it twice at once.
add_custom_target(dollcake_words DEPENDS "${_words}")
target_sources(dc_game PRIVATE "${_words}")
add_dependencies(dc_game dollcake_words)

if(NOT EMSCRIPTEN)
  # The desktop entry's Name, GenericName, Comment and Keywords in every language (the entries without context).
  set(DOLLCAKE_DESKTOP_FILE "${CMAKE_BINARY_DIR}/packaging/${DOLLCAKE_APP_ID}.desktop")
  configure_file(packaging/dollcake.desktop.in "${CMAKE_BINARY_DIR}/po/dollcake.desktop.in" @ONLY)
  add_custom_command(
    OUTPUT "${DOLLCAKE_DESKTOP_FILE}"
    COMMAND "${DOLLCAKE_MSGFMT}" --desktop "--template=${CMAKE_BINARY_DIR}/po/dollcake.desktop.in"
            -d "${DOLLCAKE_PO_DIR}" -o "${DOLLCAKE_DESKTOP_FILE}"
    DEPENDS ${_po_files} "${CMAKE_BINARY_DIR}/po/dollcake.desktop.in"
    COMMENT "Translating the desktop entry"
    VERBATIM)
  add_custom_target(desktop_entry ALL DEPENDS "${DOLLCAKE_DESKTOP_FILE}")
  find_program(DOLLCAKE_DESKTOP_VALIDATE desktop-file-validate)
  add_test(NAME words.desktop-entry
    COMMAND "${CMAKE_COMMAND}" -DDESKTOP=${DOLLCAKE_DESKTOP_FILE} "-DLANGUAGES=${DOLLCAKE_LANGUAGES}"
            -DVALIDATE=${DOLLCAKE_DESKTOP_VALIDATE} -P "${DOLLCAKE_PO_DIR}/check-desktop.cmake")
endif()
