// Author and creation date of an office document (OOXML or OpenDocument), read from its
// zip container: the central directory is walked for "docProps/core.xml" or "meta.xml",
// which is read (stored or deflated) within fixed bounds. Old compound documents give
// nothing.
#pragma once

#include "zelto_rename/meta/source.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_rename::meta::office {

struct Result {
  std::optional<std::string> author;   // placeholder names such as "Microsoft Office User" dropped
  std::optional<std::string> created;  // as written in the document
};

// Nothing on any failure.
std::optional<Result> read(const Source& file);

// "docProps/core.xml" 0, "meta.xml" 1, every other name last.
std::size_t entry_rank(std::string_view name);

// The text of the first element named `tag`, entities decoded once, trimmed; none for an
// empty or self-closing element.
std::optional<std::string> tag_text(std::string_view xml, std::string_view tag);

}  // namespace zelto_rename::meta::office
