# Update signatures: libsodium's Ed25519 and BLAKE2b.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZELTO_SODIUM REQUIRED IMPORTED_TARGET libsodium)
target_link_libraries(zelto_desktop_lib PUBLIC PkgConfig::ZELTO_SODIUM)

# The commands against a fake update service, with keys and signatures from minisign.
find_program(ZELTO_MINISIGN minisign REQUIRED)
add_test(NAME update.cli
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/update_cli_test.py
                 $<TARGET_FILE:zelto-invoke> ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py)
set_tests_properties(update.cli PROPERTIES TIMEOUT 600)
