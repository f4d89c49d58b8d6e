# Run by the target "uninstall" (`make uninstall`) with MANIFEST, the
# install_manifest.txt in which `cmake --install` listed every file it
# wrote, and DESTDIR_FILE, in which the installation recorded the DESTDIR
# those files went below (the manifest leaves it out): removes those
# files where they were written, then both records. Directories stay,
# since other files may share them.
if(NOT EXISTS "${MANIFEST}" OR NOT EXISTS "${DESTDIR_FILE}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} or ${DESTDIR_FILE} is missing")
endif()
file(READ "${DESTDIR_FILE}" destdir)
file(STRINGS "${MANIFEST}" installed_files)
foreach(file IN LISTS installed_files)
  set(file "${destdir}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
file(REMOVE "${MANIFEST}" "${DESTDIR_FILE}")
