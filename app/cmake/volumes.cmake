# Plans across a second volume (a tmpfs in a private mount namespace) and two processes on
# one data folder, through zelto-invoke.
add_test(NAME cli.volumes COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/volumes_cli_test.sh
                                  $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.volumes PROPERTIES TIMEOUT 900)
