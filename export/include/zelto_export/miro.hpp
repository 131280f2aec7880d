// Sending a plan to a Miro board: the board named by the user or a new one, the plan's
// summary as a doc left of the origin, then every planned file on a grid of four columns.
#pragma once

#include "zelto_export/error.hpp"
#include "zelto_export/plan.hpp"
#include "zelto_export/send.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_export {

// A board id, or a board address copied from the browser ("…/app/board/<id>/?…"), as the
// id itself; none when it is neither.
std::optional<std::string> parse_miro_board_id(std::string_view text);

namespace miro {

inline constexpr std::string_view kWebHost = "miro.com";
inline constexpr double kSummaryX = -900.0;
inline constexpr double kGrid = 600.0;
inline constexpr int kColumns = 4;

// Files that fail one by one are listed in Sent::failed; the send ends with an error only
// for a refused token, a missing board, the board limit, a lasting rate limit, a failed
// connection or the user's cancel.
std::expected<Sent, ExportError> send(std::string_view token,
                                      const std::optional<std::string>& board,
                                      std::string_view root, const Plan& plan,
                                      const ClientConfig& config, Progress& progress);

}  // namespace miro

}  // namespace zelto_export
