# The built front end driven in the application's real window under Xvfb, with real
# clicks and keys; screenshots go to ui-artifacts/ in the build folder.
find_program(ZELTO_XVFB Xvfb)
find_program(ZELTO_XDOTOOL xdotool)
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME ui_window_language
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/ui_window_test.sh
                   $<TARGET_FILE:zelto_desktop> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  add_test(NAME ui_window_map
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/map_window_test.sh
                   $<TARGET_FILE:zelto_desktop> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  add_test(NAME ui_window_first_run
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/first_run_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_first_run PROPERTIES TIMEOUT 300)
  add_test(NAME ui_window_tidy
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/tidy_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_tidy PROPERTIES TIMEOUT 600)
  # What a screen reader finds: a focused element after a scan, the relocate modes as a group.
  add_test(NAME ui_window_a11y
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/a11y_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_a11y PROPERTIES TIMEOUT 180)
  add_test(NAME ui_window_music
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/music_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_music PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  set_tests_properties(ui_window_language ui_window_map PROPERTIES
                       TIMEOUT 120
                       ENVIRONMENT "ZELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endif()

# The AI connection card in the real window: the real front end plus a driver script that
# asks for real keys and clicks, against a fake provider and a real keyring.
add_executable(zelto_desktop_uidriver ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/uidriver_main.cpp)
target_link_libraries(zelto_desktop_uidriver PRIVATE zelto_shell)
zelto_warnings(zelto_desktop_uidriver)
if(ZELTO_XVFB_RUN AND ZELTO_XDOTOOL)
  add_test(NAME ui_window_ai
           COMMAND ${ZELTO_XVFB_RUN} -a -s "-screen 0 1400x900x24" ${ZELTO_KEYRING_SESSION}
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/ai_window_test.sh
                   $<TARGET_FILE:zelto_desktop_uidriver> ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py
                   ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_ai PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77
                       ENVIRONMENT "ZELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endif()

# Batch renaming in the real window over the renamer's tagged MP3 fixtures: preview, run, undo.
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME ui_window_rename
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/rename_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven>
                   ${PROJECT_SOURCE_DIR}/rename/tests/make_fixtures.sh
                   ${CMAKE_BINARY_DIR}/rename/meta-fixtures ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_rename PROPERTIES TIMEOUT 240)
endif()

# The holding area dialog in the real window: a real tick, Trash and confirmation, into the
# freedesktop.org Trash of a private home.
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME ui_window_hold
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/hold_window_test.sh
                   $<TARGET_FILE:zelto_desktop_uidriver> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_hold PROPERTIES TIMEOUT 180)
endif()

# The duplicates dialog in the real window: a search, a kept copy, the plan run and undone.
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME ui_window_dup
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/dup_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_dup PROPERTIES TIMEOUT 300)
endif()

# The exchange dialog in the real window on the offline board: a want posted with real
# clicks reaches the board and the own posts.
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME ui_window_share
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/share_window_test.sh
                   $<TARGET_FILE:zelto_desktop_uidriver> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_share PROPERTIES TIMEOUT 180)
endif()

# A preset in the real window: the loose-file preset's plan run and undone, then its weekly
# schedule saved, listed and run now.
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME ui_window_presets
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/presets_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_presets PROPERTIES TIMEOUT 240)
endif()

# The classification fixes in the real window: a folder fixed to a new category moves there,
# and the rules editor takes the rule back.
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME ui_window_rules
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/rules_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_rules PROPERTIES TIMEOUT 240)
endif()

# The window as a new user meets it at 1200x800 down to 720x480: disabled looks in the
# workspace and its dialogs, the side bar, the scan's Cancel and tip, the ring chart, the
# list table, Copy token read back from the clipboard, and the page coming back after its
# web process ended.
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME ui_window_newuser
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh ${ZELTO_KEYRING_SESSION}
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/newuser_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven> $<TARGET_FILE:zelto-invoke>
                   ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(ui_window_newuser PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
