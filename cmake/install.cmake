# What `cmake --install` puts where: the program and its manual page; the
# message catalogues are installed by po/CMakeLists.txt, which compiles
# them, into VARDUNE_LOCALEDIR, the directory compiled into cond. That path
# must be absolute: DESTDIR applies to it, the install prefix does not.
include(GNUInstallDirs)

if(NOT IS_ABSOLUTE "${VARDUNE_LOCALEDIR}")
  message(FATAL_ERROR
    "VARDUNE_LOCALEDIR must be an absolute path, not '${VARDUNE_LOCALEDIR}'")
endif()

install(TARGETS cond RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual names the default catalogue directory and a version; the
# installed copy names the directory that this build's cond reads and the
# project's version.
set(manual_source ${PROJECT_SOURCE_DIR}/doc/cond.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${manual_source})
file(READ ${manual_source} manual_text)
string(REPLACE "-" "\\-" manual_localedir "${VARDUNE_LOCALEDIR}")
string(REPLACE "/usr/share/locale/" "${manual_localedir}/" manual_text
       "${manual_text}")
string(REGEX REPLACE "\"vardune [0-9.]+\"" "\"vardune ${PROJECT_VERSION}\""
       manual_text "${manual_text}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/doc/cond.1 CONTENT "${manual_text}"
     @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/doc/cond.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
