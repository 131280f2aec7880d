# Writes a C++ source that carries the map texts byte for byte (no #embed in g++ 12).
# Called as: cmake -DOUT=<file.cpp> -DMAPS=<a.toml;b.toml;...> -P embed_maps.cmake
set(body "")
set(table "")
set(i 0)
foreach(map IN LISTS MAPS)
  file(READ "${map}" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  get_filename_component(name "${map}" NAME)
  string(APPEND body "constexpr char kText${i}[] = {${bytes}'\\0'};\n")
  string(APPEND table "    MapText{\"${name}\", std::string_view(kText${i}, ${size})},\n")
  math(EXPR i "${i} + 1")
endforeach()
set(source "// Generated from affinity/maps at build time; do not edit.
#include \"zelto_affinity/map.hpp\"

namespace zelto_affinity::map {

namespace {

${body}
constexpr MapText kTexts[] = {
${table}};

}  // namespace

std::span<const MapText> builtin_texts() { return kTexts; }

}  // namespace zelto_affinity::map
")
# Rewrite only on change so that a rebuild does not recompile for nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${source}")
