# PNG icons made at build time from one SVG, with Debian's rsvg-convert (librsvg2-bin). Included by a build that
# wants them (the page's manifest; a desktop's hicolor sizes the same way):
#
#   dollcake_png_icon(OUT SVG SIZE [MASKABLE COLOUR])
#
# makes OUT, SIZE x SIZE pixels. MASKABLE: the picture on a full square of COLOUR, scaled so that it lies inside
# the circle a launcher may cut the icon to (80 % of the side), as a maskable icon must.
#
# Run as a script (cmake -P) it writes the maskable picture's SVG: -DSVG=in -DOUT=out -DCOLOUR=#rrggbb.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${SVG}" text)
  string(REGEX REPLACE "<\\?xml[^>]*>" "" text "${text}")
  string(FIND "${text}" "<svg" start)
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" ">" end)
  string(SUBSTRING "${text}" 0 ${end} head)
  math(EXPR rest "${end}")
  string(SUBSTRING "${text}" ${rest} -1 body)
  if(NOT head MATCHES "viewBox=\"([^\"]*)\"")
    message(FATAL_ERROR "${SVG}: no viewBox")
  endif()
  # The picture is a rounded tile whose farthest points, on its corners' arcs, are 0.58 of its side from its
  # centre: drawn at 0.66 of the icon's side they stay within the circle's radius of 0.4.
  string(REGEX REPLACE " (width|height|x|y)=\"[^\"]*\"" "" head "${head}")
  file(WRITE "${OUT}"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\" viewBox=\"0 0 1000 1000\">\n"
    "<rect width=\"1000\" height=\"1000\" fill=\"${COLOUR}\"/>\n"
    "${head} x=\"170\" y=\"170\" width=\"660\" height=\"660\"${body}\n"
    "</svg>\n")
  return()
endif()

find_program(DOLLCAKE_RSVG rsvg-convert NO_CMAKE_FIND_ROOT_PATH)
if(NOT DOLLCAKE_RSVG)
  message(FATAL_ERROR "rsvg-convert is missing (bash tools/setup.sh web installs librsvg2-bin)")
endif()
set(DOLLCAKE_ICONS_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(dollcake_png_icon out svg size)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "MASKABLE" "")
  set(from "${svg}")
  set(deps "${svg}")
  if(arg_MASKABLE)
    get_filename_component(name "${out}" NAME_WE)
    set(from "${CMAKE_CURRENT_BINARY_DIR}/${name}.svg")
    add_custom_command(OUTPUT "${from}"
      COMMAND ${CMAKE_COMMAND} -DSVG=${svg} -DOUT=${from} -DCOLOUR=${arg_MASKABLE} -P "${DOLLCAKE_ICONS_SCRIPT}"
      DEPENDS "${svg}" "${DOLLCAKE_ICONS_SCRIPT}" VERBATIM)
    set(deps "${from}")
  endif()
  add_custom_command(OUTPUT "${out}"
    COMMAND "${DOLLCAKE_RSVG}" -w ${size} -h ${size} -o "${out}" "${from}"
    DEPENDS ${deps} VERBATIM)
endfunction()
