# What `cmake --install` lays out under the prefix, and the Debian package made of it
# (cpack -G DEB in the build directory). The programs and the session host go to bin/;
# each program's shipped files to share/quendal/<program>/, from where the program lays
# out its per-user directory; the tools and the demo drive to share/quendal/.
set(quendal_share ${CMAKE_INSTALL_DATADIR}/quendal)

install(TARGETS corvanda wizard qdsetup glimpt uartid portinfo tsrhost
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/bin/Corvanda.hlp DESTINATION ${quendal_share}/corvanda)
install(TARGETS helpc progfiles zezuda RUNTIME DESTINATION ${quendal_share}/tools)
install(FILES ${CMAKE_SOURCE_DIR}/tools/zezuda/ZIZIRE.BAT DESTINATION ${quendal_share}/tools)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/drive/ DESTINATION ${quendal_share}/demo/drive)
install(FILES ${CMAKE_SOURCE_DIR}/demo/machine.ini ${CMAKE_SOURCE_DIR}/demo/Corvanda.TXT
        DESTINATION ${quendal_share}/demo)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/demo/run DESTINATION ${quendal_share}/demo)
file(GLOB quendal_manuals CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
install(FILES ${quendal_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendal)
set(CPACK_PACKAGE_VENDOR "Quendal")
set(CPACK_PACKAGE_CONTACT "Quendal developers <quendal@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Quendal utilities: menu shell, script runner, serial setup, screen print, diagnostics")
set(CPACK_PACKAGE_DESCRIPTION
    "The Quendal remote-access package's DOS utilities as Linux programs over a simulated\n\
PC: the CUA menu shell corvanda, the script runner wizard, the serial-port setup qdsetup,\n\
the resident screen print utility glimpt, the serial diagnostics uartid and portinfo,\n\
and the session host tsrhost in which resident programs pop up over the shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ZEZUDA.EXE's stand-in sends and receives through sz/rz; LPT1 = | lp prints through CUPS.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "lrzsz, man-db")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
