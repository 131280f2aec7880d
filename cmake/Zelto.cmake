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
