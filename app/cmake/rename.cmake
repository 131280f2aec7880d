# Renaming: the naming rules, field reading and proposals of the renamer library, and the
# rename preview through zelto-invoke.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_rename)

add_test(NAME cli.rename_preview
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/rename_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.rename_preview PROPERTIES TIMEOUT 120)

# Names and inspector rows from file contents, over fixtures made by real tools; the
# fixture folder is the renamer tests' own, made once per build.
add_test(NAME cli.rename_media
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/rename_media_cli_test.sh
                 $<TARGET_FILE:zelto-invoke> ${PROJECT_SOURCE_DIR}/rename/tests/make_fixtures.sh
                 ${CMAKE_BINARY_DIR}/rename/meta-fixtures)
set_tests_properties(cli.rename_media PROPERTIES TIMEOUT 300)
