// Version facts of a Windows executable or library: the file version, product and company
// of its version resource, found through the PE headers, section table and resource
// directory within fixed bounds.
#pragma once

#include "zelto_rename/meta/source.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_rename::meta::pe {

struct VersionInfo {
  std::optional<std::string> version;  // "1.2", "1.2.3", "1.2.3.4"; none for 0.0.0.0
  std::optional<std::string> product;
  std::optional<std::string> company;
};

// One node of a version resource: its key, and where its value and children lie in the
// resource's bytes.
struct Node {
  std::string key;
  std::size_t value_at = 0;
  std::size_t value_len = 0;
  std::size_t children_at = 0;
  std::size_t children_end = 0;
  std::size_t next = 0;  // the following sibling
};

std::optional<Node> node(std::string_view resource, std::size_t offset);

// The facts of a version resource ("VS_VERSION_INFO"); none when none was found.
std::optional<VersionInfo> version_info(std::string_view resource);

// Nothing on any failure.
std::optional<VersionInfo> read(const Source& file);

}  // namespace zelto_rename::meta::pe
