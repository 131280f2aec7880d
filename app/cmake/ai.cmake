# The AI connection: provider requests go through the platform's HTTP client, keys
# through its keychain. The CLI check runs inside a real keyring session.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_platform zelto_ai)

add_test(NAME cli.ai
         COMMAND ${ZELTO_KEYRING_SESSION} ${CMAKE_CURRENT_SOURCE_DIR}/tests/ai_cli_test.sh
                 $<TARGET_FILE:zelto-invoke> ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py)
set_tests_properties(cli.ai PROPERTIES TIMEOUT 180)

add_test(NAME cli.ai_ask
         COMMAND ${ZELTO_KEYRING_SESSION} python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/ai_ask_cli_test.py
                 $<TARGET_FILE:zelto-invoke> ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py)
set_tests_properties(cli.ai_ask PROPERTIES TIMEOUT 300)

add_test(NAME cli.ai_judge
         COMMAND ${ZELTO_KEYRING_SESSION} python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/ai_judge_cli_test.py
                 $<TARGET_FILE:zelto-invoke> ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py)
set_tests_properties(cli.ai_judge PROPERTIES TIMEOUT 300)

add_test(NAME cli.ai_all_drives
         COMMAND ${ZELTO_KEYRING_SESSION} python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/ai_all_drives_cli_test.py
                 $<TARGET_FILE:zelto-invoke> ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py)
set_tests_properties(cli.ai_all_drives PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
