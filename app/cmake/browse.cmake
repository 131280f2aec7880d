# Browsing: directory reads of the platform layer, GIO for opening and revealing,
# gdk-pixbuf for thumbnails.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZELTO_BROWSE REQUIRED IMPORTED_TARGET gio-2.0 gdk-pixbuf-2.0)
target_link_libraries(zelto_desktop_lib PUBLIC zelto_platform PkgConfig::ZELTO_BROWSE)
# Text in legacy encodings: ICU's converters, and uchardet to name a non-Korean one.
pkg_check_modules(ZELTO_UCHARDET REQUIRED IMPORTED_TARGET uchardet)
target_link_libraries(zelto_desktop_lib PUBLIC PkgConfig::ZELTO_UCHARDET)
