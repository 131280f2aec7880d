# Browsing: directory reads of the platform layer, GIO for opening and revealing.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZELTO_BROWSE REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
target_link_libraries(zelto_desktop_lib PUBLIC zelto_platform PkgConfig::ZELTO_BROWSE)
# Text in legacy encodings: ICU's converters, and uchardet to name a non-Korean one.
pkg_check_modules(ZELTO_UCHARDET REQUIRED IMPORTED_TARGET uchardet)
target_link_libraries(zelto_desktop_lib PUBLIC PkgConfig::ZELTO_UCHARDET)

# open_file with the real GIO opener, a recording default application and a fake file manager.
add_test(NAME cli.open
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/open_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.open PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)

# Subtitles in legacy encodings made by iconv: read_text and the subtitle list.
add_test(NAME cli.text_encodings
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/text_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.text_encodings PROPERTIES TIMEOUT 120)
