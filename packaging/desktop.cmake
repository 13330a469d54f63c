# What the desktop and the software centre read: the desktop entry, the AppStream metainfo, the icons and the man
# page. The desktop entry and the metainfo are made from their English templates here, in one place: a translation
# step joins here, making its translated files from these English ones (msgfmt --desktop / --xml) and pointing
# DOLLCAKE_DESKTOP_FILE and DOLLCAKE_METAINFO_FILE at them before the install lines below. The tests validate
# whatever these two name.
if(NOT DOLLCAKE_DESKTOP_FILE)  # po/po.cmake makes the translated one
  set(DOLLCAKE_DESKTOP_FILE "${CMAKE_BINARY_DIR}/packaging/${DOLLCAKE_APP_ID}.desktop")
  configure_file(packaging/dollcake.desktop.in "${DOLLCAKE_DESKTOP_FILE}" @ONLY)
endif()
set(DOLLCAKE_METAINFO_FILE "${CMAKE_BINARY_DIR}/packaging/${DOLLCAKE_APP_ID}.metainfo.xml")
if(COMMAND dollcake_translate_file)  # msgfmt finds the metainfo rules by the template's name: *.metainfo.xml
  configure_file(packaging/dollcake.metainfo.xml.in "${CMAKE_BINARY_DIR}/po/${DOLLCAKE_APP_ID}.metainfo.xml" @ONLY)
  dollcake_translate_file(xml "${CMAKE_BINARY_DIR}/po/${DOLLCAKE_APP_ID}.metainfo.xml" "${DOLLCAKE_METAINFO_FILE}")
  add_test(NAME words.metainfo
    COMMAND "${CMAKE_COMMAND}" -DMETAINFO=${DOLLCAKE_METAINFO_FILE} "-DLANGUAGES=${DOLLCAKE_LANGUAGES}"
            -P "${DOLLCAKE_PO_DIR}/check-metainfo.cmake")
else()
  configure_file(packaging/dollcake.metainfo.xml.in "${DOLLCAKE_METAINFO_FILE}" @ONLY)
endif()

install(FILES "${DOLLCAKE_DESKTOP_FILE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${DOLLCAKE_METAINFO_FILE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/dollcake.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${DOLLCAKE_APP_ID}.svg)
install(DIRECTORY "${DOLLCAKE_ICON_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES packaging/dollcake.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
