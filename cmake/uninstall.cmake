# Run by the target "uninstall" (`make uninstall`) with MANIFEST, the
# install_manifest.txt in which `cmake --install` listed every file it
# wrote, DESTDIR_FILE, in which the installation recorded the DESTDIR
# those files went below (the manifest leaves it out), and EXISTING_FILE,
# the directories that were there before it
# (cmake/existing_directories.cmake): removes those files where they were
# written, then each directory above them that is left empty and was not
# there before, then the three records. An installation made before that
# record existed leaves its directories.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${MANIFEST}" OR NOT EXISTS "${DESTDIR_FILE}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} or ${DESTDIR_FILE} is missing")
endif()
file(READ "${DESTDIR_FILE}" destdir)
file(STRINGS "${MANIFEST}" installed_files)
set(record_found FALSE)
if(EXISTS "${EXISTING_FILE}")
  set(record_found TRUE)
  file(STRINGS "${EXISTING_FILE}" existing)
endif()
foreach(file IN LISTS installed_files)
  set(file "${destdir}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  cmake_path(SET dir NORMALIZE "${file}")
  get_filename_component(dir "${dir}" DIRECTORY)
  while(record_found AND IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}"
        AND NOT dir IN_LIST existing)
    file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    if(left)
      break()
    endif()
    message(STATUS "Removing ${dir}/")
    file(REMOVE_RECURSE "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
file(REMOVE "${MANIFEST}" "${DESTDIR_FILE}" "${EXISTING_FILE}")
