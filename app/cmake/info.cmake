# Application information and the catalogue commands.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_i18n ${CMAKE_DL_LIBS})
target_compile_definitions(zelto_desktop_lib PRIVATE ZELTO_VERSION="${PROJECT_VERSION}")

add_test(NAME cli.app_info
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/info_cli_test.sh $<TARGET_FILE:zelto-invoke>)
