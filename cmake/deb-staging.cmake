# Run by CPack on the staging tree of the Debian package, after the install
# rules and before the tree is packed (CPACK_PRE_BUILD_SCRIPTS): what a
# package needs beyond a plain installation.

set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(usr ${root}${CPACK_PACKAGING_INSTALL_PREFIX})

# Manual pages are shipped compressed, reproducibly: no name, no time stamp.
file(GLOB_RECURSE manuals ${usr}/share/man/*.[1-9])
foreach(manual IN LISTS manuals)
  execute_process(COMMAND gzip -9n ${manual} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${manual} failed")
  endif()
endforeach()

file(COPY ${CPACK_VARDUNE_COPYRIGHT}
     DESTINATION ${usr}/share/doc/${CPACK_DEBIAN_PACKAGE_NAME}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# For a cross build, dpkg-shlibdeps is told where the target's C library
# lies (it searches only the host's directories by itself) and takes the
# dependency from the shlibs file of the package that holds that library.
# For the cross C library that file names the target's own libc6 package,
# with an architecture qualifier that a package of that same architecture
# leaves implicit.
if(CPACK_VARDUNE_CROSS_SHLIBDEPS)
  set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  set(work ${root}-shlibdeps)
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/debian)
  file(WRITE ${work}/debian/control
       "Source: ${CPACK_DEBIAN_PACKAGE_NAME}\n\n"
       "Package: ${CPACK_DEBIAN_PACKAGE_NAME}\nArchitecture: ${arch}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C DEB_HOST_ARCH=${arch}
            dpkg-shlibdeps -O -l${CPACK_VARDUNE_CROSS_LIBDIR} ${usr}/bin/cond
    WORKING_DIRECTORY ${work}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REMOVE_RECURSE ${work})
  if(NOT status EQUAL 0 OR NOT output MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps failed for ${arch}: ${errors}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${output}")
  string(REPLACE ":${arch}" "" depends "${depends}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
endif()
