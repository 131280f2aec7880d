// Paths that go to an AI service hide the user's account name.
#pragma once

#include <string>
#include <string_view>

namespace zelto_ai {

// Every path component ("/" or "\" separated) that is exactly `user` becomes "{USER}".
// The comparison is byte for byte: "/home/Alice" is another folder than "/home/alice", so
// it stays, and putting the name back later names the same folder. An empty user changes
// nothing.
std::string mask_path(std::string_view path, std::string_view user);

}  // namespace zelto_ai
