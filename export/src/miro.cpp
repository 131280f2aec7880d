/*
 * Turns a plan into items on one Miro board. send checks the board id and token first, then opens
 * or creates the board, posts the summary and takes the files in plan order, each through
 * place_inline or place_upload. The helpers report failures as ExportError, and send alone decides
 * by per_file() whether to list one and go on or to stop. The Board from open_or_create supplies
 * the id in every later request path and the link in the result.
 */
#include "zelto_export/miro.hpp"

#include "zelto_export/client.hpp"
#include "zelto_export/multipart.hpp"
#include "zelto_export/text.hpp"
#include "zelto_export/walk.hpp"

#include <zelto_base/text.hpp>

namespace zelto_export {

namespace {

using client::Json;
using client::Method;
using Kind = ExportError::Kind;

constexpr std::uint64_t kReadCap = kMiroUploadMax + 1;

// -1 marks a character that is not a hex digit; the caller must test for it before combining two
// digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Json position(double x, double y) {
  Json p = Json::object();
  p["x"] = x;
  p["y"] = y;
  return p;
}

Json doc_body(const std::string& markdown, double x, double y) {
  Json data = Json::object();
  data["contentType"] = "markdown";
  data["content"] = markdown;
  Json body = Json::object();
  body["data"] = std::move(data);
  body["position"] = position(x, y);
  return body;
}

// Looks in both the code and the message, in lower case. The words are loose, so open_or_create
// asks only after the status has already narrowed the failure to a refusal.
bool mentions_limit(const ExportError& e) {
  const std::string joined = zelto_base::text::ascii_lower(e.code + " " + e.text);
  return joined.find("limit") != std::string::npos || joined.find("maximum") != std::string::npos ||
         joined.find("quota") != std::string::npos;
}

// The reply may be null or lack the link even on success, so the address is then put together from
// the board id.
std::string view_link(const Json& reply, const std::string& id) {
  if (reply.is_object()) {
    if (auto it = reply.find("viewLink"); it != reply.end() && it->is_string()) {
      return it->get<std::string>();
    }
  }
  return "https://" + std::string(miro::kWebHost) + "/app/board/" + id + "/";
}

struct Board {
  std::string id;
  std::string link;
};

std::expected<Board, ExportError> open_or_create(const client::Client& c, Progress& progress,
                                                 const std::optional<std::string>& id,
                                                 const Plan& plan) {
  // Reading a named board first shows that it can be reached before anything is posted. The id has
  // passed parse_miro_board_id, so it needs no escaping in the path.
  if (id) {
    auto reply = client::request(c, progress, Method::GET, "/v2/boards/" + *id);
    if (!reply) {
      auto e = reply.error();
      // A board that is missing and one the token may not see give the user the same answer.
      if (e.kind == Kind::http && (e.status == 403 || e.status == 404)) {
        return std::unexpected(ExportError::of(Kind::not_found));
      }
      return std::unexpected(e);
    }
    return Board{*id, view_link(*reply, *id)};
  }
  Json body = Json::object();
  // The cuts count characters, not bytes, so a Korean title is not split inside a letter.
  body["name"] = text::first_chars(plan.title, 60);
  body["description"] = text::first_chars(plan.intro, 300);
  auto reply = client::request(c, progress, Method::POST, "/v2/boards", std::move(body));
  if (!reply) {
    const auto& e = reply.error();
    const bool refusal =
        e.status == 400 || e.status == 402 || e.status == 403 || e.status == 409 || e.status == 422;
    if (e.kind == Kind::http && refusal && mentions_limit(e)) {
      return std::unexpected(ExportError::of(Kind::board_limit));
    }
    return std::unexpected(e);
  }
  std::optional<std::string> made;
  if (reply->is_object()) {
    if (auto it = reply->find("id"); it != reply->end() && it->is_string()) {
      // The service's id goes through the same check as a typed one, since later request paths are
      // built from it.
      made = parse_miro_board_id(it->get<std::string>());
    }
  }
  // Status 0 marks a failure found here, not one the service sent. Its kind is http, yet it still
  // ends the send, because send returns any error of this function.
  if (!made) return std::unexpected(ExportError::http(0, "bad_reply", "응답에 보드 id 가 없다"));
  return Board{*made, view_link(*reply, *made)};
}

std::expected<void, ExportError> place_inline(const client::Client& c, Progress& progress,
                                              const Board& board, std::string_view root,
                                              const PlannedFile& file, double x, double y) {
  auto section = text::read_section(root, file);
  if (!section) return std::unexpected(ExportError::file(section.error()));
  // The outer result holds an open or read error, the inner optional is empty when the content is
  // not text; both become file errors, so the send goes on.
  if (!*section) return std::unexpected(ExportError::file("UTF-8 글이 아니다"));
  auto r = client::request(c, progress, Method::POST, "/v2/boards/" + board.id + "/docs",
                           doc_body(text::render_section(**section), x, y));
  if (!r) return std::unexpected(r.error());
  return {};
}

std::expected<void, ExportError> place_upload(const client::Client& c, Progress& progress,
                                              const Board& board, std::string_view root,
                                              const PlannedFile& file, const Upload& up, double x,
                                              double y) {
  auto opened = walk::open_planned(root, file.path);
  if (!opened) return std::unexpected(ExportError::file(opened.error()));
  // One byte past the cap tells a file that is, or has grown, too large.
  auto bytes = walk::read_up_to(opened->fd.get(), kReadCap);
  if (!bytes) return std::unexpected(ExportError::file(bytes.error()));
  if (bytes->size() > kMiroUploadMax) {
    return std::unexpected(ExportError::file("파일이 Miro 의 크기 상한(6 MB)을 넘는다"));
  }
  const auto slash = file.path.rfind('/');
  const std::string name = slash == std::string::npos ? file.path : file.path.substr(slash + 1);
  Json data = Json::object();
  data["title"] = name;
  // For an upload the position sits inside the "data" JSON, whereas doc_body puts it beside
  // "data".
  data["position"] = position(x, y);
  std::vector<multipart::Part> parts;
  multipart::json_part(parts, "data", data.dump());
  multipart::file_part(parts, "resource", name, up.mime, std::move(*bytes));
  // Audio, video and every other kind but an image take the documents path.
  const std::string what = up.media == Media::Image ? "/images" : "/documents";
  auto r = client::request(c, progress, Method::POST, "/v2/boards/" + board.id + what,
                           multipart::finish(std::move(parts)));
  if (!r) return std::unexpected(r.error());
  return {};
}

}  // namespace

// Takes the part after the mark up to the next "/", "?" or "#", decodes its percent escapes and
// checks the result: "…/app/board/uXjV%3D/?a=1" gives "uXjV=". Text without the mark must be a
// bare id, so any "/" in it refuses it.
std::optional<std::string> parse_miro_board_id(std::string_view text) {
  const std::string_view s = zelto_base::text::trim_white_space(text);
  std::string_view candidate;
  constexpr std::string_view kMark = "/app/board/";
  if (const auto at = s.find(kMark); at != std::string_view::npos) {
    candidate = s.substr(at + kMark.size());
    candidate = candidate.substr(0, candidate.find_first_of("#/?"));
  } else {
    if (s.empty() || s.find('/') != std::string_view::npos) return std::nullopt;
    candidate = s;
  }
  if (candidate.empty()) return std::nullopt;
  std::string id;
  for (std::size_t i = 0; i < candidate.size(); ++i) {
    if (candidate[i] != '%') {
      id += candidate[i];
      continue;
    }
    // An escape needs two more characters: "ab%3" is refused, "ab%3D" passes.
    if (i + 2 >= candidate.size()) return std::nullopt;
    const int hi = hex_value(candidate[i + 1]);
    const int lo = hex_value(candidate[i + 2]);
    if (hi < 0 || lo < 0 || hi * 16 + lo >= 0x80) return std::nullopt;
    id += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // Length and alphabet are judged after decoding, so "%2F" cannot bring a "/" into the id.
  if (id.size() < 4 || id.size() > 64) return std::nullopt;
  for (const char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '=' || c == '_';
    if (!ok) return std::nullopt;
  }
  return id;
}

namespace miro {

std::expected<Sent, ExportError> send(std::string_view token,
                                      const std::optional<std::string>& board,
                                      std::string_view root, const Plan& plan,
                                      const ClientConfig& config, Progress& progress) {
  std::optional<std::string> id;
  // A blank board means a new one; a filled but unreadable one is an error, so a typing slip does
  // not create a board.
  if (board && !zelto_base::text::blank(*board)) {
    id = parse_miro_board_id(*board);
    if (!id) return std::unexpected(ExportError::of(Kind::bad_target));
  }
  auto c = client::Client::make(Target::Miro, config.miro_base, token, config.timeout);
  if (!c) return std::unexpected(c.error());
  // Asked before the board is opened, so a cancel here leaves nothing behind on the service.
  if (auto r = progress.step(plan.title); !r) return std::unexpected(r.error());
  auto opened = open_or_create(*c, progress, id, plan);
  if (!opened) return std::unexpected(opened.error());
  const Board& b = *opened;

  Sent sent;
  // An error returned from here on carries no link, and the items already placed stay on the
  // board.
  sent.url = b.link;
  auto summary = client::request(*c, progress, Method::POST, "/v2/boards/" + b.id + "/docs",
                                 doc_body(text::overview(plan), kSummaryX, 0.0));
  if (!summary) {
    if (!summary.error().per_file()) return std::unexpected(summary.error());
    // The empty path marks a failure that belongs to no file.
    sent.failed.emplace_back("", summary.error().display());
  }

  std::uint64_t placed = 0;
  for (const auto& file : plan.files) {
    if (auto r = progress.step(file.path); !r) return std::unexpected(r.error());
    // `placed` counts successes only, so a failed file leaves no gap and the next one takes its
    // cell. With 5 placed, column 5 % 4 = 1 and row 5 / 4 = 1 give (600, 600); the row needs the
    // integer division before the cast.
    const double x = static_cast<double>(placed % kColumns) * kGrid;
    const double y = static_cast<double>(placed / kColumns) * kGrid;
    std::expected<void, ExportError> r;
    // The plan came back from the page: only what the planner could have planned is sent.
    if (auto refused = walk::check_planned(Target::Miro, file)) {
      r = std::unexpected(ExportError::file(*refused));
    } else if (const auto* up = std::get_if<Upload>(&file.action)) {
      r = place_upload(*c, progress, b, root, file, *up, x, y);
    } else {
      r = place_inline(*c, progress, b, root, file, x, y);
    }
    if (r) {
      ++placed;
      if (std::holds_alternative<Upload>(file.action)) {
        ++sent.uploaded;
      } else {
        ++sent.inlined;
      }
    } else if (r.error().per_file()) {
      sent.failed.emplace_back(file.path, r.error().display());
    } else {
      return std::unexpected(r.error());
    }
    // Failed files count as done too, and with their planned size, not the bytes actually read.
    progress.done += 1;
    progress.bytes_done += file.bytes;
  }
  progress.finish();
  return sent;
}

}  // namespace miro

}  // namespace zelto_export
