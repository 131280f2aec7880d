# Presets and scheduled tidy-ups in one session: the judging model's fake needs a keyring,
# the schedule's target a loop-mounted volume in a private mount namespace.
add_test(NAME cli.presets
         COMMAND ${ZELTO_KEYRING_SESSION} python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/presets_cli_test.py
                 $<TARGET_FILE:zelto-invoke> ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py)
set_tests_properties(cli.presets PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
