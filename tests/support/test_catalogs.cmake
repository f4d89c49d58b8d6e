# Message catalogues for the tests, compiled into the build tree. The tests
# bind a domain to <build>/test-catalogs and select "de" through
# LC_MESSAGES; nothing is written outside the build tree.
#   oxbase-test.po   the "oxbase" domain: marks of several bytes, texts
#                    with conversions
#   formats-test.po  formats whose translations change their conversions,
#                    which msgfmt is therefore not asked to check
find_program(VARDUNE_MSGFMT msgfmt REQUIRED)
set(VARDUNE_TEST_CATALOGS ${CMAKE_BINARY_DIR}/test-catalogs)
set(catalogs_dir ${VARDUNE_TEST_CATALOGS}/de/LC_MESSAGES)
set(test_catalogs)
foreach(po oxbase-test formats-test)
  # The "oxbase" domain's test translations are bound under its own name.
  string(REPLACE "oxbase-test" "oxbase" domain ${po})
  add_custom_command(
    OUTPUT ${catalogs_dir}/${domain}.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${catalogs_dir}
    COMMAND ${VARDUNE_MSGFMT} -o ${catalogs_dir}/${domain}.mo
            ${CMAKE_CURRENT_LIST_DIR}/${po}.po
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${po}.po
    VERBATIM)
  list(APPEND test_catalogs ${catalogs_dir}/${domain}.mo)
endforeach()
add_custom_target(test_catalogs ALL DEPENDS ${test_catalogs})
