# `cmake --install` lays Vantro out as a desktop application (GNUInstallDirs):
#   bin/vantro, bin/vantro-render            the editor and the headless renderer
#   share/vantro/                            the resources (artwork, footage, fonts, music pack)
#   share/applications/vantro.desktop        the launcher, offered for video files
#   share/icons/hicolor/scalable/apps/vantro.svg
#   share/metainfo/app.vantro.Vantro.metainfo.xml
#   share/man/man1/vantro-render.1.gz
# and CPack builds a Debian package of the same tree (cpack -G DEB in the build folder).
set(vantro_data ${PROJECT_SOURCE_DIR}/data)

install(TARGETS vantro-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The build tree's resource folder is also the resources/ subfolder's binary folder: its CMake
# files stay behind.
install(DIRECTORY ${VANTRO_RESOURCES_DIR}/ DESTINATION ${VANTRO_INSTALL_RESOURCES_DIR}
    PATTERN CMakeFiles EXCLUDE
    PATTERN "*.cmake" EXCLUDE)

# The desktop integration comes with the editor it launches.
if(TARGET vantro)
    install(TARGETS vantro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${vantro_data}/vantro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${vantro_data}/icons/vantro.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${vantro_data}/app.vantro.Vantro.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The manual page, compressed as Debian keeps them.
configure_file(${vantro_data}/vantro-render.1.in ${CMAKE_BINARY_DIR}/man/vantro-render.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/vantro-render.1.gz
    COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/man/vantro-render.1
    DEPENDS ${CMAKE_BINARY_DIR}/man/vantro-render.1
    VERBATIM)
add_custom_target(vantro_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/man/vantro-render.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/vantro-render.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: its dependencies are the shared libraries' runtime packages, as
# dpkg-shlibdeps finds them in the installed programs, and what the programs open by name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantro)
set(CPACK_PACKAGE_VENDOR Vantro)
set(CPACK_PACKAGE_CONTACT "Vantro developers <developers@vantro.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "retime short videos: slow motion, speed-ups, effects and music")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantro opens one video and lets you paint playback speed (0.3x to 3x) and
thirteen visual effects onto stretches of it while the preview plays, lay a
music track from a catalogue of twenty songs under it, undo strokes, and save
a QuickTime movie into your video library. vantro-render runs the same edits
from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The footage and the music are compressed already: zstd packs as small as gzip, in half the time.
set(CPACK_DEBIAN_COMPRESSION_TYPE zstd)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET vantro)
    # Qt's window-system plugins and the interface font are loaded at run time, not linked; the
    # ffmpeg program makes the clips of the tour (vantro --tour).
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-lato, ffmpeg")
endif()
include(CPack)
