# How the program is installed and packed into a Debian package.
#
# The program expects a folder of its own: the executable with the DBSRC script tree beside it; it
# writes log.txt, historia/ and the update's backups (Kopia_*.fbk) there, or, for a user who may not,
# into that user's state folder. That folder is installed whole into AKT_PROGRAM_DIR; bin/aktualizacja is a symlink to the executable (the program finds its
# folder through /proc/self/exe, which names the link's target), and the menu entry starts the
# executable in update mode, where the window asks for the database.
#
#   cmake --install build --prefix P      P/lib/aktualizacja/{aktualizacja,DBSRC}, P/bin, P/share
#   scripts/package.sh                    the .deb: the same with P = /usr

include(GNUInstallDirs)

# Relative to the install prefix, or absolute. The package keeps the default, /usr/lib/aktualizacja:
# nothing writes there at run time, as a plain user's runs keep their files in the user's state folder.
set(AKT_PROGRAM_DIR "lib/aktualizacja" CACHE STRING "Where the program's folder is installed (executable, DBSRC)")

install(TARGETS aktualizacja RUNTIME DESTINATION "${AKT_PROGRAM_DIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/DBSRC" DESTINATION "${AKT_PROGRAM_DIR}")

# The symlink and the menu entry name the executable's installed path, which is known only when
# installing: `cmake --install --prefix` chooses the prefix then. DESTDIR (set by CPack) only moves
# the files, never the paths written into them.
set(AKT_DESKTOP_TEMPLATE "${PROJECT_SOURCE_DIR}/packaging/aktualizacja.desktop.in")
set(AKT_DESKTOP_FILE "${PROJECT_BINARY_DIR}/packaging/aktualizacja.desktop")
install(CODE "
    set(program_dir [[${AKT_PROGRAM_DIR}]])
    if(NOT IS_ABSOLUTE \"\${program_dir}\")
        set(program_dir \"\${CMAKE_INSTALL_PREFIX}/\${program_dir}\")
    endif()
    set(program \"\${program_dir}/aktualizacja\")
    configure_file([[${AKT_DESKTOP_TEMPLATE}]] [[${AKT_DESKTOP_FILE}]] @ONLY)

    set(link_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(RELATIVE_PATH link_target \"\${link_dir}\" \"\${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${link_dir}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${link_dir}/aktualizacja -> \${link_target}\")
    file(CREATE_LINK \"\${link_target}\" \"\$ENV{DESTDIR}\${link_dir}/aktualizacja\" SYMBOLIC)
")
install(FILES "${AKT_DESKTOP_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# The manual page aktualizacja(1), in Polish as every text of the program is, compressed as Debian keeps
# manual pages (gzip -9n: the same bytes on every build).
set(AKT_MANUAL_SOURCE "${PROJECT_SOURCE_DIR}/packaging/aktualizacja.1")
set(AKT_MANUAL "${PROJECT_BINARY_DIR}/packaging/aktualizacja.1")
add_custom_command(OUTPUT "${AKT_MANUAL}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${AKT_MANUAL_SOURCE}" "${AKT_MANUAL}"
    COMMAND gzip -9 -n -f "${AKT_MANUAL}"
    DEPENDS "${AKT_MANUAL_SOURCE}"
    VERBATIM)
add_custom_target(manual ALL DEPENDS "${AKT_MANUAL}.gz")
# Installed with the program, so building the program alone (scripts/package.sh) makes it too.
add_dependencies(aktualizacja manual)
install(FILES "${AKT_MANUAL}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# What Debian wants beside every package: the copyright file and the changelog (gzip -9n, as the manual).
set(AKT_CHANGELOG "${PROJECT_BINARY_DIR}/packaging/changelog")
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${AKT_CHANGELOG}" @ONLY)
add_custom_command(OUTPUT "${AKT_CHANGELOG}.gz"
    COMMAND gzip -9 -n -k -f "${AKT_CHANGELOG}"
    DEPENDS "${AKT_CHANGELOG}"
    VERBATIM)
add_custom_target(changelog ALL DEPENDS "${AKT_CHANGELOG}.gz")
add_dependencies(aktualizacja changelog)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${AKT_CHANGELOG}.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The Debian package. dpkg-shlibdeps names the libraries the executable links: Qt 6 Core, Gui and
# Widgets (libqt6gui6 also holds the xcb and offscreen platform plugins), the C and C++ runtimes.
# What it cannot see is named here:
#   libfbclient2             the client library is loaded with dlopen, so no ELF entry names it
#   firebird3.0-server-core  the embedded engine (plugins/libEngine12.so), used when no server is given
#   firebird3.0-utils        gbak, which makes the update's backup and restores it
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "aktualizacja")
set(CPACK_PACKAGE_VENDOR "Wendaphor")
set(AKT_MAINTAINER "Wendaphor <maintainers@users.noreply.c-seed-a554e8bb.example>"
    CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${AKT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Creates or updates a Firebird 3 database from the scripts of a DBSRC folder")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Vostrelink Wendaphor runs the *.SQL scripts of the DBSRC folder tree beside\n"
    "the program against a Firebird 3 database: create mode builds a new database\n"
    "without any user action, update mode backs the chosen database up with gbak\n"
    "and brings it to the current schema.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# Absolute install destinations (AKT_PROGRAM_DIR=/opt/..., say) must land in CPack's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "database")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2 (>= 3.0), firebird3.0-server-core, firebird3.0-utils")
# The window's face where the Windows one is missing: the widest caption fits its box in it; Qt's own
# dialogs in Polish (qtbase_pl.qm).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-freefont-ttf, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
