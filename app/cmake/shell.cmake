# The desktop shell: GTK 3, WebKitGTK 4.1 and the tray, plus the front end embedded at
# build time by zelto_embed_assets.
pkg_check_modules(ZELTO_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1
                  ayatana-appindicator3-0.1 gio-unix-2.0 libsoup-3.0)
pkg_check_modules(ZELTO_BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
find_package(OpenSSL REQUIRED)
target_link_libraries(zelto_desktop_lib PUBLIC PkgConfig::ZELTO_GTK PkgConfig::ZELTO_BROTLI)
# The media server behind the web view's proxy (cpp-httplib).
pkg_check_modules(ZELTO_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(zelto_desktop_lib PUBLIC PkgConfig::ZELTO_HTTPLIB)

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
target_sources(zelto_desktop_lib PRIVATE ${zelto_main_assets} ${zelto_icon_assets})

# The bridge test page, built only for tests: the same start-up with a page that calls
# commands from inside the web view and reports what it saw.
zelto_embed(zelto_test_assets ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/page test_page_assets)
add_executable(zelto_desktop_testpage ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/testpage_main.cpp
                                      ${zelto_test_assets})
target_link_libraries(zelto_desktop_testpage PRIVATE zelto_desktop_lib)
zelto_warnings(zelto_desktop_testpage)

# The application as users get it, with a socket through which a test runs script in the
# page of its real window.
add_executable(zelto_desktop_driven ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/driven_main.cpp)
target_include_directories(zelto_desktop_driven PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/shell)
target_link_libraries(zelto_desktop_driven PRIVATE zelto_desktop_lib)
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
