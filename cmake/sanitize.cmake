# VARDUNE_SANITIZE builds cond and the shared modules with AddressSanitizer
# and UndefinedBehaviorSanitizer (`make asan`); the test programs' own code
# keeps AddressSanitizer alone (tests/CMakeLists.txt). Undefined behaviour
# is never merely reported: the first finding ends the run.
option(VARDUNE_SANITIZE
       "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(VARDUNE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # cond links with the C driver, which knows the sanitizer runtimes as
  # well as the C++ one does.
  add_link_options(-fsanitize=address,undefined)

  # The runtimes' defaults; lib/ links them into each program that links
  # the shared modules, and so into cond and every test.
  add_library(vardune_sanitizer_options INTERFACE)
  target_sources(vardune_sanitizer_options INTERFACE
    ${PROJECT_SOURCE_DIR}/tests/sanitize/report_options.c)
endif()

# VARDUNE_FUZZ builds the libFuzzer harnesses of tests/fuzz (`make fuzz`),
# with clang: everything with coverage instrumentation and both
# sanitizers.
option(VARDUNE_FUZZ "Build the libFuzzer harnesses (needs clang)" OFF)

if(VARDUNE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
