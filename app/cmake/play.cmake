# The player helper and the media probe. A copy of Debian's libmpv (libmpv2) is linked as
# mpv/libmpv.so.2 beside the executables that start the helper, where it looks first.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_play zelto_platform)

find_file(ZELTO_SYSTEM_LIBMPV libmpv.so.2 PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib
          NO_DEFAULT_PATH)
function(zelto_link_mpv_beside target)
  if(ZELTO_SYSTEM_LIBMPV)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/mpv
                       COMMAND ${CMAKE_COMMAND} -E create_symlink ${ZELTO_SYSTEM_LIBMPV}
                               $<TARGET_FILE_DIR:${target}>/mpv/libmpv.so.2)
  endif()
endfunction()

add_test(NAME cli.play
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/play_cli_test.sh $<TARGET_FILE:zelto_desktop>
                 $<TARGET_FILE:zelto-invoke> $<TARGET_FILE:fake_mpv>)
set_tests_properties(cli.play PROPERTIES TIMEOUT 180)

# Debian's libmpv in a real window, and the application's real window: a WebM plays in the
# video viewer with its cue, and an MPEG-4 Matroska goes to the player helper.
find_program(ZELTO_XVFB Xvfb)
find_program(ZELTO_XDOTOOL xdotool)
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME play_window
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/play_window_test.sh
                   $<TARGET_FILE:zelto_desktop> ${CMAKE_CURRENT_BINARY_DIR}/play-artifacts)
  add_test(NAME ui_window_video
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/video_window_test.sh
                   $<TARGET_FILE:zelto_desktop> ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(play_window PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
  set_tests_properties(ui_window_video PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77
                       ENVIRONMENT "ZELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endif()
