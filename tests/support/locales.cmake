# Locales beyond C and C.UTF-8, generated into the build tree and selected
# by the tests through LOCPATH; nothing is written outside the build tree.
set(VARDUNE_TEST_LOCPATH ${CMAKE_BINARY_DIR}/locales)
add_custom_target(test_locales ALL)
# The locale files are read in place, in the byte order of the target's C
# library, which may not be this machine's.
if(CMAKE_CXX_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  set(byte_order --big-endian)
else()
  set(byte_order --little-endian)
endif()

# vardune_test_locale(<name> <locale source> <charmap>)
function(vardune_test_locale name source charmap)
  set(dir ${VARDUNE_TEST_LOCPATH}/${name})
  # A source of the project's own is a file to depend on; the system's are
  # named.
  set(source_file)
  if(IS_ABSOLUTE "${source}")
    set(source_file ${source})
  endif()
  # localedef warns (and exits 1) about harmless details of some sources;
  # the locale is good when its files are there.
  add_custom_command(
    OUTPUT ${dir}/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VARDUNE_TEST_LOCPATH}
    COMMAND sh -c "localedef -c ${byte_order} -i ${source} -f ${charmap} '${dir}' >/dev/null 2>&1; test -f '${dir}/LC_CTYPE'"
    DEPENDS ${source_file}
    VERBATIM)
  add_custom_target(test_locale_${name} DEPENDS ${dir}/LC_CTYPE)
  add_dependencies(test_locales test_locale_${name})
endfunction()

vardune_test_locale(en_US.ISO-8859-1 en_US ISO-8859-1)
vardune_test_locale(en_US.UTF-8 en_US UTF-8)
vardune_test_locale(de_DE.UTF-8 de_DE UTF-8)
vardune_test_locale(fr_FR.UTF-8 fr_FR UTF-8)
vardune_test_locale(nbsp.ISO-8859-1 ${CMAKE_CURRENT_LIST_DIR}/nbsp_blank
                    ISO-8859-1)
vardune_test_locale(zh_CN.GB18030 zh_CN GB18030)

# The other languages of the catalogues, in their UTF-8 locales and in the
# legacy encodings of their users' locales, under the system's names for
# them. Their rows show the C library's conversion of the catalogues and
# the quoting in those encodings, which differ between targets only in the
# byte order of the locale files; generating them takes longer than the
# rest of a build tree's tests, so they are generated for this machine's
# builds and the big-endian ones, and their rows are skipped elsewhere.
if(NOT CMAKE_CROSSCOMPILING OR byte_order STREQUAL "--big-endian")
  set(VARDUNE_LANGUAGE_LOCALES ON)
else()
  set(VARDUNE_LANGUAGE_LOCALES OFF)
endif()
if(VARDUNE_LANGUAGE_LOCALES)
  foreach(locale cs_CZ es_ES it_IT ja_JP pl_PL pt_BR ru_RU uk_UA zh_CN zh_TW
                 ko_KR nl_NL sv_SE tr_TR vi_VN el_GR hu_HU ar_SA he_IL)
    vardune_test_locale(${locale}.UTF-8 ${locale} UTF-8)
  endforeach()
  vardune_test_locale(cs_CZ cs_CZ ISO-8859-2)
  vardune_test_locale(es_ES es_ES ISO-8859-1)
  vardune_test_locale(ja_JP.EUC-JP ja_JP EUC-JP)
  vardune_test_locale(pl_PL pl_PL ISO-8859-2)
  vardune_test_locale(ru_RU.CP1251 ru_RU CP1251)
  vardune_test_locale(ru_RU.KOI8-R ru_RU KOI8-R)
  vardune_test_locale(uk_UA uk_UA KOI8-U)
  vardune_test_locale(zh_CN zh_CN GB2312)
  vardune_test_locale(zh_TW zh_TW BIG5)
  vardune_test_locale(ko_KR.EUC-KR ko_KR EUC-KR)
  vardune_test_locale(sv_SE sv_SE ISO-8859-1)
  vardune_test_locale(tr_TR tr_TR ISO-8859-9)
  vardune_test_locale(el_GR el_GR ISO-8859-7)
  vardune_test_locale(hu_HU hu_HU ISO-8859-2)
  vardune_test_locale(ar_SA ar_SA ISO-8859-6)
  vardune_test_locale(he_IL he_IL ISO-8859-8)
endif()
