// Sending one held item to the Trash: the engine never deletes, so this is the only way
// anything it set aside leaves the user's disk, and the user can still restore it by hand.
#pragma once

#include "zelto_fsops/error.hpp"
#include "zelto_fsops/path_json.hpp"

#include <zelto_platform/trash.hpp>

#include <expected>

namespace zelto_fsops::trash {

// Refuses, before anything is touched, a relative path ("절대 경로가 아니다"), one with a
// ".." component ("경로에 .. 이 있다") and one with fewer than two names ("너무 위쪽
// 경로다"); a missing item is the system's not-found error. Otherwise the item goes to
// `bin` under its parent folder's real path and its own name, so a link goes itself. The
// facility's failure reads "Error during a `trash` operation: " and its description, of
// kind other, or of kind interrupted when the facility was cancelled.
std::expected<void, Error> to_trash(const Path& path, zelto_platform::trash::Trash& bin);

}  // namespace zelto_fsops::trash
