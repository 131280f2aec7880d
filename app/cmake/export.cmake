# The export to Notion and Miro: the planner and senders of export/, tokens in the keychain.
# The CLI check runs the commands against a fake Miro inside a real keyring session.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_export)

add_test(NAME cli.export
         COMMAND ${ZELTO_KEYRING_SESSION} python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/export_cli_test.py
                 $<TARGET_FILE:zelto-invoke> ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py)
set_tests_properties(cli.export PROPERTIES TIMEOUT 300)
