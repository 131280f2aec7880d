# Shared build settings for every Zelto target.
function(zelto_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wcast-align -Wunused -Woverloaded-virtual)
  if(ZELTO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ZELTO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# zelto_library(NAME SOURCES... [DEPS libs...])
# A library folder: public headers under include/, sources under src/.
function(zelto_library name)
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${Z_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${Z_DEPS} PRIVATE ${Z_PRIVATE_DEPS})
  zelto_warnings(${name})
  get_property(deferred DIRECTORY PROPERTY ZELTO_TIMEOUTS_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY ZELTO_TIMEOUTS_DEFERRED TRUE)
    cmake_language(DEFER CALL zelto_scale_test_timeouts)
  endif()
endfunction()

# zelto_test(NAME SOURCES... DEPS libs...)
# A GoogleTest executable registered with CTest, one test per case.
function(zelto_test name)
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  zelto_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ZELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# The hard limit at which CTest kills a test, times ZELTO_TEST_TIMEOUT_SCALE, for every test
# of the calling folder that sets one. The tests' own waits grow with the machine's load,
# so their limit has to leave room for that. Runs once, when the folder is done.
function(zelto_scale_test_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT limit)
    if(limit)
      math(EXPR limit "${limit} * ${ZELTO_TEST_TIMEOUT_SCALE}")
      set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
    endif()
  endforeach()
endfunction()
