# Included by the first rule of every installation, with ROOTS, the
# installation directories (bindir, mandir, localedir), and RECORD: writes
# to RECORD the directories that exist, below DESTDIR, before anything is
# installed: each root's ancestors and the root itself, and what lies up
# to two levels below it, the depth of every installed file
# (LOCALEDIR/LANG/LC_MESSAGES, MANDIR/man1). `make uninstall` removes a
# directory left empty only when this record does not hold it.
set(destdir "$ENV{DESTDIR}")
if(destdir)
  get_filename_component(destdir "${destdir}" ABSOLUTE)
endif()
set(existing)
foreach(root IN LISTS ROOTS)
  cmake_path(SET dir NORMALIZE "${destdir}${root}")
  string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
  file(GLOB below LIST_DIRECTORIES true "${dir}/*" "${dir}/*/*")
  foreach(path IN LISTS below)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      list(APPEND existing "${path}")
    endif()
  endforeach()
  while(NOT dir STREQUAL "/")
    if(IS_DIRECTORY "${dir}")
      list(APPEND existing "${dir}")
    endif()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES existing)
list(JOIN existing "\n" text)
file(WRITE "${RECORD}" "${text}\n")
