# Remembered subtitles through zelto-invoke, and the subtitle dialog in GTK's real file
# chooser under Xvfb.
add_test(NAME cli.subtitle
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/subtitle_cli_test.sh $<TARGET_FILE:zelto-invoke>)

add_executable(zelto_subtitle_pick_window ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/subtitle_pick_window.cpp)
target_link_libraries(zelto_subtitle_pick_window PRIVATE zelto_shell GTest::gtest
                      GTest::gtest_main)
zelto_warnings(zelto_subtitle_pick_window)
find_program(ZELTO_XVFB_RUN xvfb-run)
if(ZELTO_XVFB_RUN)
  add_test(NAME subtitle_pick_window
           COMMAND ${ZELTO_XVFB_RUN} -a -s "-screen 0 1400x900x24"
                   dbus-run-session -- $<TARGET_FILE:zelto_subtitle_pick_window>)
  set_tests_properties(subtitle_pick_window PROPERTIES TIMEOUT 120)
endif()
