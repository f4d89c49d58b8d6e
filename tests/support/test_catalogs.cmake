# Message catalogues for the tests, compiled into the build tree. The tests
# bind the "oxbase" domain (or "formats-test") to <build>/test-catalogs and
# select "de" through LC_MESSAGES; nothing is written outside the build tree.
find_program(VARDUNE_MSGFMT msgfmt REQUIRED)
set(VARDUNE_TEST_CATALOGS ${CMAKE_BINARY_DIR}/test-catalogs)
set(test_oxbase_mo ${VARDUNE_TEST_CATALOGS}/de/LC_MESSAGES/oxbase.mo)
add_custom_command(
  OUTPUT ${test_oxbase_mo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VARDUNE_TEST_CATALOGS}/de/LC_MESSAGES
  COMMAND ${VARDUNE_MSGFMT} -o ${test_oxbase_mo} ${CMAKE_CURRENT_LIST_DIR}/oxbase-test.po
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/oxbase-test.po
  VERBATIM)
# Formats whose translations change their conversions, for the lookup's
# check; msgfmt is not asked to check them.
set(test_formats_mo ${VARDUNE_TEST_CATALOGS}/de/LC_MESSAGES/formats-test.mo)
add_custom_command(
  OUTPUT ${test_formats_mo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VARDUNE_TEST_CATALOGS}/de/LC_MESSAGES
  COMMAND ${VARDUNE_MSGFMT} -o ${test_formats_mo} ${CMAKE_CURRENT_LIST_DIR}/formats-test.po
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/formats-test.po
  VERBATIM)
add_custom_target(test_catalogs ALL DEPENDS ${test_oxbase_mo} ${test_formats_mo})
