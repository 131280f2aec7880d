# Renaming: the naming rules, field reading and proposals of the renamer library, and the
# rename preview through zelto-invoke.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_rename)

add_test(NAME cli.rename_preview
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/rename_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.rename_preview PROPERTIES TIMEOUT 120)
