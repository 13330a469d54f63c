# cmake -DMETAINFO=file.metainfo.xml -DLANGUAGES="de;es" -P check-metainfo.cmake
# The built metainfo gives the software centre the name, the summary and the description in every language.
cmake_minimum_required(VERSION 3.22)
file(READ "${METAINFO}" text)
foreach(lang IN LISTS LANGUAGES)
  foreach(tag name summary p)
    if(NOT text MATCHES "<${tag} xml:lang=\"${lang}\">[^<]+</${tag}>")
      message(FATAL_ERROR "${METAINFO}: no <${tag}> in ${lang}")
    endif()
  endforeach()
endforeach()
