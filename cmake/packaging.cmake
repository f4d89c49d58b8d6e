# The Debian package "vardune", built by CPack from the install rules
# (cmake/install.cmake) of this build: `cpack --config CPackConfig.cmake`.
# A cross build gives a package for its target architecture.

set(VARDUNE_DEB_MAINTAINER "vardune maintainers <maintainers@vardune.example>"
    CACHE STRING "Maintainer field of the Debian package")

# The package architecture is the one the compiler builds for, not the one
# of the machine that runs CPack.
execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpmachine
                OUTPUT_VARIABLE target_triplet
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-architecture -t ${target_triplet} -qDEB_HOST_ARCH
                OUTPUT_VARIABLE deb_architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vardune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "vardune")
set(CPACK_PACKAGE_CONTACT "${VARDUNE_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "evaluate a conditional expression for shell scripts")
set(CPACK_PACKAGE_DESCRIPTION
    "cond evaluates one conditional expression, given as its command-line
words, and answers only through its exit status: 0 when the expression is
true, 1 when it is false, 2 when the words are no valid expression. It
tests the type, permissions, ownership, size and times of files, compares
strings and integers of any length, and combines tests with negation,
conjunction, disjunction and parentheses. Its diagnostics are translated
into German and French.")

# Files live under /usr, the catalogues under their absolute directory;
# installing with DESTDIR into the staging tree serves both.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Names the staging tree as well, so that the packages of two architectures
# can be built side by side into one directory.
set(CPACK_PACKAGE_FILE_NAME vardune-${PROJECT_VERSION}-${deb_architecture})
set(CPACK_DEBIAN_PACKAGE_NAME vardune)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARDUNE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(deb_architecture)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_architecture})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# dpkg-shlibdeps looks for the libraries of the machine it runs on, so
# CPack can ask it only for a native build; the staging script below asks
# it for a cross build's package itself, in the directory of the C library
# that the cross compiler links with.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libc.so.6
                  OUTPUT_VARIABLE target_libc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(target_libc "${target_libc}" REALPATH)
  get_filename_component(CPACK_VARDUNE_CROSS_LIBDIR "${target_libc}" DIRECTORY)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_VARDUNE_CROSS_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_VARDUNE_CROSS_SHLIBDEPS OFF)
endif()

# Runs on the staging tree before it is packed: Debian's layout for the
# manual page and the copyright file.
set(CPACK_VARDUNE_COPYRIGHT ${PROJECT_SOURCE_DIR}/doc/copyright)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-staging.cmake)

include(CPack)
