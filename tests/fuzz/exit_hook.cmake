# vardune_exit_hook: the hook that lets a test or a harness run code of the
# command in its own process and survive the command's exits
# (exit_hook.h). Whatever links it has exit, _exit, atexit and fclose
# wrapped.
add_library(vardune_exit_hook STATIC ${CMAKE_CURRENT_LIST_DIR}/exit_hook.cpp)
target_include_directories(vardune_exit_hook PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_options(vardune_exit_hook INTERFACE
  -Wl,--wrap=exit -Wl,--wrap=_exit -Wl,--wrap=atexit -Wl,--wrap=fclose)
