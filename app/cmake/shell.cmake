# The desktop shell: GTK 3, WebKitGTK 4.1 and the tray, plus the front end embedded at
# build time by zelto_embed_assets.
pkg_check_modules(ZELTO_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1
                  ayatana-appindicator3-0.1 gio-unix-2.0 libsoup-3.0)
pkg_check_modules(ZELTO_BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
find_package(OpenSSL REQUIRED)
# The media server behind the web view's proxy (cpp-httplib).
pkg_check_modules(ZELTO_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
set(zelto_shell_libs PkgConfig::ZELTO_GTK PkgConfig::ZELTO_BROTLI PkgConfig::ZELTO_HTTPLIB
    Threads::Threads)

add_executable(zelto_embed_assets ${CMAKE_CURRENT_SOURCE_DIR}/build_tools/embed_assets.cpp)
target_link_libraries(zelto_embed_assets PRIVATE PkgConfig::ZELTO_BROTLI OpenSSL::Crypto)
zelto_warnings(zelto_embed_assets)

# zelto_embed(OUT_VAR DIR FUNCTION): the source of the asset table of DIR.
function(zelto_embed out_var dir fn)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${fn}.cpp)
  add_custom_command(OUTPUT ${out}
                     COMMAND zelto_embed_assets ${dir} ${out} ${fn}
                     DEPENDS zelto_embed_assets ${files}
                     COMMENT "Embedding ${dir}")
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

# The built web front end; ./scripts/build builds it first.
set(zelto_ui_dist ${PROJECT_SOURCE_DIR}/ui/dist)
# Watched so that a front end built after configuring is picked up by the next build.
file(GLOB zelto_ui_page CONFIGURE_DEPENDS ${zelto_ui_dist}/index.html)
if(NOT EXISTS ${zelto_ui_dist}/index.html)
  message(FATAL_ERROR "The web front end is not built (${zelto_ui_dist}/index.html is missing): "
                      "run ./scripts/build, which builds it before the application.")
endif()
zelto_embed(zelto_main_assets ${zelto_ui_dist} embedded_assets)
zelto_embed(zelto_icon_assets ${CMAKE_CURRENT_SOURCE_DIR}/assets/icons window_icons)

# The shell's objects: linked straight into the test programs, and into the shared object
# that zelto_desktop carries and loads for its window.
file(GLOB zelto_shell_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/*.cpp)
add_library(zelto_shell OBJECT ${zelto_shell_sources} ${zelto_main_assets} ${zelto_icon_assets})
target_link_libraries(zelto_shell PUBLIC zelto_desktop_lib ${zelto_shell_libs})
zelto_warnings(zelto_shell)

# Only the window's libraries are linked: the core it calls is the executable's own.
add_library(zelto_shell_plugin MODULE $<TARGET_OBJECTS:zelto_shell>)
target_link_libraries(zelto_shell_plugin PRIVATE ${zelto_shell_libs})
set_target_properties(zelto_shell_plugin PROPERTIES LINKER_LANGUAGE CXX PREFIX "")
set(zelto_shell_image ${CMAKE_CURRENT_BINARY_DIR}/zelto_shell_image.so)
add_custom_command(OUTPUT ${zelto_shell_image}
                   COMMAND ${CMAKE_OBJCOPY} --strip-debug $<TARGET_FILE:zelto_shell_plugin>
                           ${zelto_shell_image}
                   DEPENDS zelto_shell_plugin
                   COMMENT "Stripping the shell for the executable")
add_custom_target(zelto_shell_image DEPENDS ${zelto_shell_image})

# The bridge test page, built only for tests: the same start-up with a page that calls
# commands from inside the web view and reports what it saw.
zelto_embed(zelto_test_assets ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/page test_page_assets)
add_executable(zelto_desktop_testpage ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/testpage_main.cpp
                                      ${zelto_test_assets})
target_link_libraries(zelto_desktop_testpage PRIVATE zelto_shell)
zelto_warnings(zelto_desktop_testpage)

# The application as users get it, with a socket through which a test runs script in the
# page of its real window.
add_executable(zelto_desktop_driven ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/driven_main.cpp)
target_include_directories(zelto_desktop_driven PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/shell)
target_link_libraries(zelto_desktop_driven PRIVATE zelto_shell)
zelto_warnings(zelto_desktop_driven)

find_program(ZELTO_XVFB Xvfb)
if(ZELTO_XVFB)
  add_test(NAME shell_window
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/window_test.sh
                   $<TARGET_FILE:zelto_desktop_testpage> $<TARGET_FILE:zelto_desktop>
                   ${CMAKE_CURRENT_BINARY_DIR}/shell-artifacts)
  set_tests_properties(shell_window PROPERTIES TIMEOUT 180 ENVIRONMENT
                       "ZELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endif()

add_test(NAME build.core_without_window_libraries
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/core_libraries_test.sh
                 $<TARGET_FILE:zelto_desktop> $<TARGET_FILE:zelto_shell_plugin>
                 $<TARGET_FILE:zelto-invoke> $<TARGET_FILE:zelto-fsops>
                 $<TARGET_FILE:zelto-kill-harness>)
set_tests_properties(build.core_without_window_libraries PROPERTIES TIMEOUT 60)
