# VELMORA as an installed program.  Everything the program reads beside its
# executable (its window module libvelmora_window.so, the kvt library, the
# sample workbook sin.xls, the Help pages) lands in one program folder,
# <prefix>/lib/velmora; <prefix>/bin/velmora is
# a symbolic link to the executable there.  The program finds its files
# through QCoreApplication::applicationDirPath(), which resolves the link, and
# its window module through /proc/self/exe, and kvt (which the module links)
# through the run path $ORIGIN.
#
#   cmake --install build --prefix /opt/velmora      (or any prefix)
#   cpack --config build/CPackConfig.cmake           (velmora_<version>_<arch>.deb)

set(VELMORA_PROGRAM_DIR lib/velmora)

if(VELMORA_BUILD_GUI)
  install(TARGETS velmora RUNTIME DESTINATION ${VELMORA_PROGRAM_DIR} COMPONENT velmora)
  install(TARGETS velmora_window_module LIBRARY DESTINATION ${VELMORA_PROGRAM_DIR} COMPONENT velmora)
endif()
install(TARGETS kvt LIBRARY DESTINATION ${VELMORA_PROGRAM_DIR} COMPONENT velmora
                    RUNTIME DESTINATION ${VELMORA_PROGRAM_DIR} COMPONENT velmora)
install(FILES ${PROJECT_SOURCE_DIR}/resources/sin.xls DESTINATION ${VELMORA_PROGRAM_DIR} COMPONENT velmora)
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/Help)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Help DESTINATION ${VELMORA_PROGRAM_DIR} COMPONENT velmora)
endif()

# The launcher on PATH: a relative link, so the installed tree can be moved.
set(VELMORA_LAUNCHER ${CMAKE_BINARY_DIR}/launcher/velmora)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
file(CREATE_LINK ../${VELMORA_PROGRAM_DIR}/velmora ${VELMORA_LAUNCHER} SYMBOLIC)
install(FILES ${VELMORA_LAUNCHER} DESTINATION bin COMPONENT velmora)

# velmora-batch, the command-line tool, beside the program with its own link;
# velmora-batch-render, which it runs for render from its own folder, beside
# it without a link (it is no command of its own).
if(TARGET velmora-batch)
  install(TARGETS velmora-batch RUNTIME DESTINATION ${VELMORA_PROGRAM_DIR} COMPONENT velmora)
  if(TARGET velmora-batch-render)
    install(TARGETS velmora-batch-render RUNTIME DESTINATION ${VELMORA_PROGRAM_DIR} COMPONENT velmora)
  endif()
  set(VELMORA_BATCH_LAUNCHER ${CMAKE_BINARY_DIR}/launcher/velmora-batch)
  file(CREATE_LINK ../${VELMORA_PROGRAM_DIR}/velmora-batch ${VELMORA_BATCH_LAUNCHER} SYMBOLIC)
  install(FILES ${VELMORA_BATCH_LAUNCHER} DESTINATION bin COMPONENT velmora)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/velmora.desktop DESTINATION share/applications COMPONENT velmora)
install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/velmora_icon.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME velmora.svg COMPONENT velmora)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora Flight Lab")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ground processing of flight-recorder data")
set(CPACK_PACKAGE_DESCRIPTION
    "VELMORA opens tables of recorded flight parameters (Excel workbooks, .ksdb text tables,\none-column .txt files) and shows their columns as time schedules, smoothed by least\nsquares or a cubic spline, as phase and pseudo-phase portraits and as five stacked\nschedules, drawn at once or animated; work is saved as .ksp projects.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora team <velmora@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links come from dpkg-shlibdeps (our own
# kvt is found in the build's bin folder); the window system plug-ins Qt loads
# at run time, Qt Print Support (linked only once printing is used) and
# libzip (loaded when the first workbook is opened) are named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6printsupport6, libzip4")
# Qt's own Russian texts for the standard dialogs, and the desktop's opener of
# the help pages.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
