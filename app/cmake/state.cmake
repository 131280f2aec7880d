# The application state and settings: ICU for Unicode white space.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZELTO_ICU REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(zelto_desktop_lib PUBLIC PkgConfig::ZELTO_ICU)

add_test(NAME cli.settings
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/settings_cli_test.sh $<TARGET_FILE:zelto-invoke>)

add_test(NAME cli.inputs
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/inputs_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.inputs PROPERTIES TIMEOUT 300)

# Stores of one data folder changed by several processes at once keep every change.
add_test(NAME cli.stores
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/stores_cli_test.py
                 $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.stores PROPERTIES TIMEOUT 300)
