# Browsing: directory reads of the platform layer, GIO for opening and revealing.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZELTO_BROWSE REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(zelto_desktop_lib PUBLIC zelto_platform PkgConfig::ZELTO_BROWSE)
