// One step of a plan, as carried between plan producers, the engine and its journal.
#pragma once

#include "zelto_fsops/path_json.hpp"

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace zelto_fsops {

// How a relocation treats the source; the order is the enumeration order.
enum class Mode : std::uint8_t { LinkOnly, Move, MoveAndLink, CopyVerify, CopyVerifyAndLink };

inline constexpr std::array<zelto_base::record::Variant<Mode>, 5> kModes{{
    {Mode::LinkOnly, "link_only"},
    {Mode::Move, "move"},
    {Mode::MoveAndLink, "move_and_link"},
    {Mode::CopyVerify, "copy_verify"},
    {Mode::CopyVerifyAndLink, "copy_verify_and_link"},
}};

std::string_view mode_name(Mode m);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Mode& out);
void to_json(zelto_base::record::Json& j, const Mode& m);

struct Relocate {
  Mode mode = Mode::Move;
  Path src;
  Path dst;
};

struct Rename {
  Path src;
  std::string new_name;  // a bare file name, the sibling `src` becomes
};

struct ReplaceWithLink {
  Path src;
  Path hold;
  Path target;
};

// Tagged by `op` on the wire; the alternatives keep the tag order relocate, rename,
// replace_with_link.
using Op = std::variant<Relocate, Rename, ReplaceWithLink>;

// "relocate", "rename" or "replace_with_link".
std::string_view op_tag(const Op& op);

// The source path: `src` of every variant.
const Path& source(const Op& op);

// Where a rename puts its item: `src` without its last component when that is an ordinary
// name, with `new_name` joined on (an absolute name replaces the path). "/a/b/" gives
// "/a/<new>"; "/" and "/a/.." keep their components: "/<new>", "/a/../<new>". Views,
// checks and the executor all go by this one rule.
Path renamed(const Path& src, std::string_view new_name);

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Op& out);

// `op` first, then the variant's members; fails with kInvalidUtf8Path for a path that is
// not UTF-8.
std::expected<zelto_base::record::Json, std::string> write_json(const Op& op);

}  // namespace zelto_fsops
