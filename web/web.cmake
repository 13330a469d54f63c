# The browser build, configured by tools/web.sh with emcmake against the web libraries it builds (SDL2 and
# friends from Debian's sources). The output is one folder of static files: build-web/web.

# The game reads its data from the page's virtual file system, laid out as an installed game's share folder.
set(DOLLCAKE_DATA_ROOT "/dollcake")
set(DOLLCAKE_GEN_DIR "${DOLLCAKE_DATA_ROOT}/assets")
set(DOLLCAKE_SOUNDS_DIR "" CACHE PATH "The synthesised sound clips (a native build's generated/sounds)")
if(NOT IS_DIRECTORY "${DOLLCAKE_SOUNDS_DIR}")
  message(FATAL_ERROR "DOLLCAKE_SOUNDS_DIR must name the native build's generated/sounds folder")
endif()
# The page reads the first scene's pictures ahead (web/pre.js): which files those are, the engine says, through a
# native program of the same sources (tools/first_pictures.cpp) that this build runs.
set(DOLLCAKE_FIRST_PICTURES "" CACHE FILEPATH "The native build's first_pictures program")
if(NOT EXISTS "${DOLLCAKE_FIRST_PICTURES}")
  message(FATAL_ERROR "DOLLCAKE_FIRST_PICTURES must name the native build's tools/first_pictures")
endif()

# JSON is header-only: copy the system's header, since the whole of /usr/include must stay out of this build.
find_path(DOLLCAKE_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY "${DOLLCAKE_JSON_INCLUDE}/nlohmann" DESTINATION "${CMAKE_BINARY_DIR}/json-include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/json-include")
# So are the sound decoder and the type rasteriser.
foreach(header stb_vorbis.h stb_truetype.h)
  find_file(DOLLCAKE_STB_${header} stb/${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY "${DOLLCAKE_STB_${header}}" DESTINATION "${CMAKE_BINARY_DIR}/stb-include/stb")
endforeach()
set(DOLLCAKE_STB_INCLUDE "${CMAKE_BINARY_DIR}/stb-include")

# The libraries' own decoders (SVG, PNG) need no other library, but SDL2_image's package file asks
# for libpng all the same.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image CONFIG REQUIRED)
if(NOT TARGET SDL2_image::SDL2_image)
  add_library(SDL2_image::SDL2_image INTERFACE IMPORTED)
  set_target_properties(SDL2_image::SDL2_image PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_image::SDL2_image-static)
endif()

# The loader catches exceptions; this standard library has the coroutine types only as experimental ones.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)

set(DOLLCAKE_WEB_DIR "${CMAKE_BINARY_DIR}/web")
# Link settings of every page here, the game's and the yardstick's. SDL's renderer draws with WebGL 1 as it is:
# turning on every extension the browser has, as the loader does by default, costs a millisecond or two each when
# the drawing context is made. The page makes the program's memory itself, so that files can be laid out in it
# while the program still compiles (web/pre.js).
set(DOLLCAKE_WEB_LINK -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sIMPORTED_MEMORY=1)
# The grown-ups' words and the test ads' labels are text: the page carries the font in the game's data, where an
# installed game has it, cut to the letters those words can use (the whole font would be a third of the page's
# data): Latin with its accents, the common punctuation, and every character of the words and their translations.
set(DOLLCAKE_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
if(NOT EXISTS "${DOLLCAKE_FONT}")
  message(FATAL_ERROR "${DOLLCAKE_FONT} is missing (bash tools/setup.sh installs fonts-dejavu-core)")
endif()
find_program(DOLLCAKE_PYFTSUBSET pyftsubset NO_CMAKE_FIND_ROOT_PATH)
if(NOT DOLLCAKE_PYFTSUBSET)
  message(FATAL_ERROR "pyftsubset is missing (bash tools/setup.sh web installs fonttools)")
endif()
find_program(DOLLCAKE_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
include("${CMAKE_CURRENT_LIST_DIR}/icons.cmake")
set(DOLLCAKE_WEB_FONT "${CMAKE_BINARY_DIR}/font/DejaVuSans.ttf")
file(GLOB DOLLCAKE_WORDS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/po/*.po")
list(PREPEND DOLLCAKE_WORDS "${CMAKE_SOURCE_DIR}/src/shell/GrownUpSettings.cpp")
set(words_args "")
foreach(f IN LISTS DOLLCAKE_WORDS)
  list(APPEND words_args "--text-file=${f}")
endforeach()
add_custom_command(OUTPUT "${DOLLCAKE_WEB_FONT}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/font"
  COMMAND "${DOLLCAKE_PYFTSUBSET}" "${DOLLCAKE_FONT}" "--output-file=${DOLLCAKE_WEB_FONT}"
          "--unicodes=U+0020-007E,U+00A0-017F,U+2013,U+2014,U+2018,U+2019,U+201C,U+201D,U+2022,U+2026"
          ${words_args} --no-hinting --layout-features=kern
  DEPENDS "${DOLLCAKE_FONT}" ${DOLLCAKE_WORDS} VERBATIM)
add_custom_target(dollcake_web_font DEPENDS "${DOLLCAKE_WEB_FONT}")

# Links TARGET as the page's program and lays out the page: the program, its packed data, the HTML shell, the
# manifest, the service worker (stamped with a hash of every file it caches) and the icon.
function(dollcake_web_page target)
  set(src "${CMAKE_SOURCE_DIR}")
  # What the page knows of the game's files before the program runs, written from the data as packed below (the
  # sources are laid out as the game's data folder): read by web/pre.js, which comes after it.
  set(files_js "${CMAKE_BINARY_DIR}/game-files.js")
  file(GLOB_RECURSE data CONFIGURE_DEPENDS "${src}/scenes-data/*" "${src}/assets/*")
  add_custom_command(OUTPUT "${files_js}"
    COMMAND "${DOLLCAKE_FIRST_PICTURES}" "${src}" "${DOLLCAKE_DATA_ROOT}" "${files_js}"
    DEPENDS "${DOLLCAKE_FIRST_PICTURES}" ${data}
    COMMENT "Naming the first scene's pictures for the page"
    VERBATIM)
  add_custom_target(${target}_files DEPENDS "${files_js}")
  add_dependencies(${target} ${target}_files)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${DOLLCAKE_WEB_DIR}")
  target_link_options(${target} PRIVATE
    -fexceptions
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sENVIRONMENT=web
    ${DOLLCAKE_WEB_LINK}
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','ccall','UTF8ToString']"
    # SDL's audio calls these from JavaScript (a file: their names start with a dollar sign)
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
    -sINVOKE_RUN=0
    -sEXIT_RUNTIME=0
    "SHELL:--pre-js ${files_js}"
    "SHELL:--pre-js ${src}/web/pre.js"
    "SHELL:--preload-file ${src}/scenes-data@${DOLLCAKE_DATA_ROOT}/scenes-data"
    "SHELL:--preload-file ${src}/assets@${DOLLCAKE_DATA_ROOT}/assets"
    "SHELL:--preload-file ${DOLLCAKE_WEB_FONT}@${DOLLCAKE_DATA_ROOT}/assets/fonts/DejaVuSans.ttf"
    "SHELL:--exclude-file *.md")
  # The clips as the native build makes them now (Ogg Vorbis): a clip left over from an older build stays out.
  file(GLOB sounds CONFIGURE_DEPENDS "${DOLLCAKE_SOUNDS_DIR}/*.ogg")
  if(NOT sounds)
    message(FATAL_ERROR "no sound clips (*.ogg) in ${DOLLCAKE_SOUNDS_DIR}")
  endif()
  foreach(f IN LISTS sounds)
    get_filename_component(n "${f}" NAME)
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${f}@${DOLLCAKE_DATA_ROOT}/assets/sounds/${n}")
  endforeach()
  add_dependencies(${target} dollcake_web_font)
  list(APPEND data ${sounds})
  # The session scripts are files beside the page, fetched only when one is asked for: families never download them.
  file(GLOB sessions CONFIGURE_DEPENDS "${src}/sessions/*.session")
  # The page's files are laid out after the link: a change to one of them links again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${files_js}" "${src}/web/pre.js" "${src}/web/index.html"
               "${src}/web/manifest.webmanifest" "${src}/web/sw.js" "${src}/web/stamp.cmake" "${src}/web/splash.js"
               "${DOLLCAKE_WEB_FONT}" ${data} ${sessions})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${DOLLCAKE_NODE}" "${src}/web/splash.js" "${src}" "${src}/web/index.html" "${DOLLCAKE_WEB_DIR}/index.html"
    COMMAND ${CMAKE_COMMAND} -E copy "${src}/web/manifest.webmanifest" "${src}/packaging/dollcake.svg" "${DOLLCAKE_WEB_DIR}/"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${DOLLCAKE_WEB_DIR}/sessions"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${DOLLCAKE_WEB_DIR}/sessions"
    COMMAND ${CMAKE_COMMAND} -E copy ${sessions} "${DOLLCAKE_WEB_DIR}/sessions/"
    COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${DOLLCAKE_WEB_DIR} -DSW_IN=${src}/web/sw.js -P "${src}/web/stamp.cmake"
    VERBATIM)
  # The installable page's icons, from the one SVG: the manifest's, and the one a tablet's home screen takes.
  set(svg "${src}/packaging/dollcake.svg")
  dollcake_png_icon("${DOLLCAKE_WEB_DIR}/icon-192.png" "${svg}" 192)
  dollcake_png_icon("${DOLLCAKE_WEB_DIR}/icon-512.png" "${svg}" 512)
  dollcake_png_icon("${DOLLCAKE_WEB_DIR}/icon-maskable-512.png" "${svg}" 512 MASKABLE "#7EE0C3")
  dollcake_png_icon("${DOLLCAKE_WEB_DIR}/icon-180.png" "${svg}" 180)
  add_custom_target(${target}_icons ALL DEPENDS "${DOLLCAKE_WEB_DIR}/icon-192.png" "${DOLLCAKE_WEB_DIR}/icon-512.png"
                    "${DOLLCAKE_WEB_DIR}/icon-maskable-512.png" "${DOLLCAKE_WEB_DIR}/icon-180.png")
endfunction()

# The yardstick for the page's start (bench/web/first-frame.js): a minimal SDL program, linked the same way.
function(dollcake_web_bench)
  add_executable(minimal_sdl "${CMAKE_SOURCE_DIR}/bench/web/minimal_sdl.cpp")
  target_link_libraries(minimal_sdl PRIVATE SDL2::SDL2)
  set_target_properties(minimal_sdl PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_options(minimal_sdl PRIVATE -fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sENVIRONMENT=web
    ${DOLLCAKE_WEB_LINK}
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json")
  add_custom_command(TARGET minimal_sdl POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/bench/web/minimal.html" "${CMAKE_BINARY_DIR}/bench/"
    VERBATIM)
endfunction()
