# Run by the target "uninstall" (`make uninstall`) with MANIFEST, the
# install_manifest.txt in which `cmake --install` listed every file it
# wrote, DESTDIR included: removes those files, then the list. Directories
# stay, since other files may share them.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing")
endif()
file(STRINGS "${MANIFEST}" installed_files)
foreach(file IN LISTS installed_files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
file(REMOVE "${MANIFEST}")
