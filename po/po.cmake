# The grown-ups' words: po/*.po (one per language, English is the messages' own) compiled at build time into a
# table the game reads (generated/words.cpp, in dc_game: the same in a desktop and a browser build) and, on a
# desktop, into the translated desktop entry. Needs gettext's msgfmt and msgattrib (tools/setup.sh).
find_program(DOLLCAKE_MSGFMT msgfmt REQUIRED)
find_program(DOLLCAKE_MSGATTRIB msgattrib REQUIRED)
set(DOLLCAKE_PO_DIR "${CMAKE_SOURCE_DIR}/po")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${DOLLCAKE_PO_DIR}/LINGUAS")
file(STRINGS "${DOLLCAKE_PO_DIR}/LINGUAS" _linguas REGEX "^[^#]")
string(REGEX MATCHALL "[^ \t]+" DOLLCAKE_LANGUAGES "${_linguas}")
set(DOLLCAKE_PO_FILES "${DOLLCAKE_PO_DIR}/dollcake.pot")
foreach(lang IN LISTS DOLLCAKE_LANGUAGES)
  if(NOT lang MATCHES "^[a-z][a-z][a-z]?(_[A-Z][A-Z])?$")
    message(FATAL_ERROR "po/LINGUAS: \"${lang}\" is not a language code")
  endif()
  list(APPEND DOLLCAKE_PO_FILES "${DOLLCAKE_PO_DIR}/${lang}.po")
endforeach()

set(_words "${CMAKE_BINARY_DIR}/generated/words.cpp")
add_custom_command(
  OUTPUT "${_words}"
  COMMAND "${CMAKE_COMMAND}" -DMSGFMT=${DOLLCAKE_MSGFMT} -DMSGATTRIB=${DOLLCAKE_MSGATTRIB}
          -DPO_DIR=${DOLLCAKE_PO_DIR} "-DLANGUAGES=${DOLLCAKE_LANGUAGES}" -DOUT=${_words}
          -P "${DOLLCAKE_PO_DIR}/words.cmake"
  DEPENDS ${DOLLCAKE_PO_FILES} "${DOLLCAKE_PO_DIR}/words.cmake" "${DOLLCAKE_PO_DIR}/LINGUAS"
  COMMENT "Compiling the grown-ups' words (po/) into ${_words}"
  VERBATIM)
# One target makes it, so a parallel build never writes it twice at once.
add_custom_target(dollcake_words DEPENDS "${_words}")
target_sources(dc_game PRIVATE "${_words}")
add_dependencies(dc_game dollcake_words)

# dollcake_translate_file(MODE TEMPLATE OUTPUT): OUTPUT made at build time from the English TEMPLATE with every
# language's texts merged in by msgfmt (MODE desktop: a desktop entry's Name, GenericName, Comment, Keywords; MODE
# xml: a metainfo file, which must be named *.metainfo.xml for msgfmt to find its rules, from appstream). The
# entries without a context are theirs.
function(dollcake_translate_file mode template output)
  get_filename_component(folder "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")  # msgfmt makes no folder, and in a fresh build nothing else has made it yet
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${DOLLCAKE_MSGFMT}" --${mode} "--template=${template}" -d "${DOLLCAKE_PO_DIR}" -o "${output}"
    DEPENDS ${DOLLCAKE_PO_FILES} "${template}"
    COMMENT "Translating ${output}"
    VERBATIM)
  get_filename_component(name "${output}" NAME)
  add_custom_target("translate_${name}" ALL DEPENDS "${output}")
endfunction()

if(NOT EMSCRIPTEN)
  set(DOLLCAKE_DESKTOP_FILE "${CMAKE_BINARY_DIR}/packaging/${DOLLCAKE_APP_ID}.desktop")
  configure_file(packaging/dollcake.desktop.in "${CMAKE_BINARY_DIR}/po/dollcake.desktop.in" @ONLY)
  dollcake_translate_file(desktop "${CMAKE_BINARY_DIR}/po/dollcake.desktop.in" "${DOLLCAKE_DESKTOP_FILE}")
  find_program(DOLLCAKE_DESKTOP_VALIDATE desktop-file-validate)
  add_test(NAME words.desktop-entry
    COMMAND "${CMAKE_COMMAND}" -DDESKTOP=${DOLLCAKE_DESKTOP_FILE} "-DLANGUAGES=${DOLLCAKE_LANGUAGES}"
            -DVALIDATE=${DOLLCAKE_DESKTOP_VALIDATE} -P "${DOLLCAKE_PO_DIR}/check-desktop.cmake")
endif()
