/*
 * Creates a Notion page from a plan of files and fills it through the service's HTTP API. send
 * sorts the planned files into texts and uploads, puts the overview and as many leading texts as
 * fit into the page-creation request, then appends the rest as blocks. Those blocks collect in a
 * shared Batch that push flushes when it is full, and append credits or fails the files whose
 * blocks it carried. Errors that concern one file are recorded in Sent and the export goes on;
 * other errors end it. Progress is asked between steps, so a cancel can stop the work midway.
 */
#include "zelto_export/notion.hpp"

#include "zelto_export/multipart.hpp"
#include "zelto_export/walk.hpp"

#include <zelto_base/text.hpp>

#include <algorithm>

namespace zelto_export {

namespace {

using client::Method;
using notion::Json;
using Kind = ExportError::Kind;

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Accepts only ASCII letters, digits and hyphens, because the id is joined into request paths,
// where a "/" or "?" would change the route. `out` is written only on success.
bool usable_id(const Json& reply, std::string& out) {
  if (!reply.is_object()) return false;
  auto it = reply.find("id");
  if (it == reply.end() || !it->is_string()) return false;
  const std::string id = it->get<std::string>();
  if (id.empty()) return false;
  for (const char c : id) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  out = id;
  return true;
}

ExportError no_id() {
  return ExportError::http(0, "bad_reply", "응답에 id 가 없다");
}

// Lines of a text: each "\n" ends one; a last line without one counts too.
std::size_t line_count(std::string_view s) {
  // For example "a\nb" and "a\nb\n" both give 2, and an empty text gives 0.
  std::size_t n = static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
  if (!s.empty() && s.back() != '\n') ++n;
  return n;
}

bool fits_on_page(const text::Section& s) {
  // Plain text must fit one chunk as a whole. Markdown is measured paragraph by paragraph, split
  // at blank lines, so a long document passes as long as no single paragraph exceeds the limit.
  if (!s.markdown) return notion::utf16_units(s.text) <= notion::kChunkUnits;
  std::string_view rest = s.text;
  for (;;) {
    const auto at = rest.find("\n\n");
    if (notion::utf16_units(rest.substr(0, at)) > notion::kChunkUnits) return false;
    if (at == std::string_view::npos) return true;
    rest.remove_prefix(at + 2);
  }
}

std::size_t block_count(const text::Section& s, std::string_view rendered) {
  // An estimate used against the page limit: plain sections count a flat 2, while markdown counts
  // each non-blank line, so "a\n\nb" is 2.
  if (!s.markdown) return 2;
  std::size_t n = 0;
  std::size_t start = 0;
  // The bound includes size() so that a text ending in "\n" gets one last, empty line; substr at
  // size() is valid and the loop then breaks.
  while (start <= rendered.size()) {
    const auto end = rendered.find('\n', start);
    const auto line =
        rendered.substr(start, end == std::string_view::npos ? rendered.npos : end - start);
    if (!zelto_base::text::blank(line)) ++n;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return n;
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "expired" and "failed" uploads fail with the service's message.
std::expected<void, ExportError> check_status(const Json& reply) {
  // A reply that is no object or has no string status counts as success; only the two failing
  // states are errors. The status word itself is the message when the nested error has none.
  if (!reply.is_object()) return {};
  auto it = reply.find("status");
  if (it == reply.end() || !it->is_string()) return {};
  const std::string status = it->get<std::string>();
  if (status != "expired" && status != "failed") return {};
  std::string message = status;
  if (auto r = reply.find("file_import_result"); r != reply.end() && r->is_object()) {
    if (auto e = r->find("error"); e != r->end() && e->is_object()) {
      if (auto m = e->find("message"); m != e->end() && m->is_string())
        message = m->get<std::string>();
    }
  }
  // The request itself succeeded, so there is no HTTP failure code to report and the error carries
  // status 0.
  return std::unexpected(ExportError::http(0, "upload_" + status, message));
}

ExportError too_large() {
  return ExportError::file("파일이 Notion 의 크기 상한을 넘는다");
}

std::expected<std::string, ExportError> start_upload(const client::Client& c, Progress& progress,
                                                     Json body) {
  auto reply = client::request(c, progress, Method::POST, "/v1/file_uploads", std::move(body));
  if (!reply) return std::unexpected(reply.error());
  std::string id;
  if (!usable_id(*reply, id)) return std::unexpected(no_id());
  return id;
}

// One data request whose file part is read straight from the file into the body.
std::expected<Json, ExportError> send_part(const client::Client& c, Progress& progress,
                                           const std::string& id, int fd, const std::string& name,
                                           const std::string& mime, std::uint64_t bytes,
                                           std::optional<std::uint64_t> part_number) {
  std::vector<multipart::Part> parts;
  if (part_number) multipart::text_part(parts, "part_number", std::to_string(*part_number));
  // The file part has to be added last, with empty data, because the slot opens right after the
  // last part's data.
  multipart::file_part(parts, "file", name, mime, {});
  auto form = multipart::finish_with_slot(std::move(parts), static_cast<std::size_t>(bytes));
  // No offset is passed, so consecutive parts depend on the descriptor's position moving forward
  // from one call to the next.
  if (auto r = walk::read_exact(fd, form.form.body.data() + form.slot, form.slot_bytes); !r) {
    return std::unexpected(ExportError::file(r.error()));
  }
  // Must come after the read and before the form is moved into the request, since it may rebuild
  // both the body and the content type.
  multipart::seal(form);
  return client::request(c, progress, Method::POST, "/v1/file_uploads/" + id + "/send",
                         std::move(form.form));
}

struct ToUpload {
  // Points into plan.files, so the plan has to outlive the upload list.
  const PlannedFile* file;
  Media media;
  std::string mime;
};

// Returns the upload id that a file block later refers to. Small files take two requests, create
// and send; larger ones take create, one send per part, then complete. `start` is the byte
// progress before this file, on which the parts' progress is based.
std::expected<std::string, ExportError> upload(const client::Client& c, Progress& progress,
                                               std::string_view root, const ToUpload& up,
                                               std::uint64_t start) {
  auto opened = walk::open_planned(root, up.file->path);
  if (!opened) return std::unexpected(ExportError::file(opened.error()));
  // The limits and part sizes use the size of the file as opened now, not the size recorded in the
  // plan.
  const std::uint64_t size = opened->size;
  if (size > kNotionUploadMax) return std::unexpected(too_large());
  const std::string name = base_name(up.file->path);
  // Borrowed from `opened`, which has to stay in scope until the last part is read.
  const int fd = opened->fd.get();
  if (size <= notion::kSinglePartMax) {
    Json body = Json::object();
    body["filename"] = name;
    body["content_type"] = up.mime;
    auto id = start_upload(c, progress, std::move(body));
    if (!id) return std::unexpected(id.error());
    auto reply = send_part(c, progress, *id, fd, name, up.mime, size, std::nullopt);
    if (!reply) return std::unexpected(reply.error());
    if (auto st = check_status(*reply); !st) return std::unexpected(st.error());
    return *id;
  }
  // Rounds up: a file one byte longer than two parts gives n = 3, and its third part below carries
  // that one byte.
  const std::uint64_t n = (size + notion::kPartBytes - 1) / notion::kPartBytes;
  Json body = Json::object();
  body["mode"] = "multi_part";
  body["number_of_parts"] = n;
  body["filename"] = name;
  body["content_type"] = up.mime;
  auto id = start_upload(c, progress, std::move(body));
  if (!id) return std::unexpected(id.error());
  // Part numbers start at 1, and the loop must stay sequential because every part reads on from
  // where the previous one ended.
  for (std::uint64_t k = 1; k <= n; ++k) {
    if (auto go = progress.ask(); !go) return std::unexpected(go.error());
    const std::uint64_t bytes = std::min(size - (k - 1) * notion::kPartBytes, notion::kPartBytes);
    auto reply = send_part(c, progress, *id, fd, name, up.mime, bytes, k);
    if (!reply) return std::unexpected(reply.error());
    progress.bytes_done = start + std::min(k * notion::kPartBytes, size);
  }
  auto done = client::request(c, progress, Method::POST, "/v1/file_uploads/" + *id + "/complete");
  if (!done) return std::unexpected(done.error());
  if (auto st = check_status(*done); !st) return std::unexpected(st.error());
  return *id;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Takes 32 hex digits, or the 36-character form with hyphens at 8, 13, 18 and 23, and returns the
// lowercase hyphenated form. Anything else gives nullopt.
std::optional<std::string> normalize_notion_id(std::string_view c) {
  std::string hex;
  if (c.size() == 36) {
    if (c[8] != '-' || c[13] != '-' || c[18] != '-' || c[23] != '-') return std::nullopt;
    for (const char ch : c) {
      if (ch != '-') hex += ch;
    }
    // A hyphen anywhere besides the four fixed places leaves fewer than 32 characters and is
    // refused here.
    if (hex.size() != 32) return std::nullopt;
  } else if (c.size() == 32) {
    hex = std::string(c);
  } else {
    return std::nullopt;
  }
  if (!std::all_of(hex.begin(), hex.end(), is_hex)) return std::nullopt;
  hex = zelto_base::text::ascii_lower(hex);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

// Accepts a bare id or an address. In an address a valid "p=" query value wins over the path; then
// the last path segment is tried whole, and finally its last 32 characters.
std::optional<std::string> parse_notion_id(std::string_view text) {
  const std::string_view s = zelto_base::text::trim_white_space(text);
  if (auto id = normalize_notion_id(s)) return id;
  // Without a slash the text cannot be an address, so a malformed bare id is not searched any
  // further.
  if (s.find('/') == std::string_view::npos) return std::nullopt;
  const std::string_view before_fragment = s.substr(0, s.find('#'));
  const auto q = before_fragment.find('?');
  std::string_view path = before_fragment.substr(0, q);
  const std::string_view query =
      q == std::string_view::npos ? std::string_view{} : before_fragment.substr(q + 1);
  std::size_t start = 0;
  while (start <= query.size()) {
    const auto amp = query.find('&', start);
    const auto piece =
        query.substr(start, amp == std::string_view::npos ? query.npos : amp - start);
    if (piece.size() >= 2 && piece.starts_with("p=")) {
      if (auto id = normalize_notion_id(piece.substr(2))) return id;
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  while (path.ends_with('/')) path.remove_suffix(1);
  const auto slash = path.rfind('/');
  const std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (auto id = normalize_notion_id(segment)) return id;
  if (segment.size() > 32) {
    const std::size_t at = segment.size() - 32;
    const auto lead = static_cast<unsigned char>(segment[at]);
    const bool boundary = (lead & 0xC0) != 0x80;
    // Handles title segments such as "My-Page-" followed by 32 hex digits. The hyphen is required
    // so that the tail of a longer hex run is not taken for an id; `at` is at least 1 here, so at
    // - 1 is in range.
    if (boundary && segment[at - 1] == '-') {
      if (auto id = normalize_notion_id(segment.substr(at))) return id;
    }
  }
  return std::nullopt;
}

namespace notion {

// Counts characters above U+FFFF as two, the surrogate pair they need in UTF-16. The text limits
// here are in these units, not bytes.
std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    units += zelto_base::text::next_char(text, at) > 0xFFFF ? 2 : 1;
  }
  return units;
}

std::vector<std::string> chunks(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t before = at;
    const std::size_t u = zelto_base::text::next_char(text, at) > 0xFFFF ? 2 : 1;
    // The chunk is closed before the character that would overflow it. With one unit left, an
    // emoji needing two starts the next chunk, so no surrogate pair is divided. Joined in order,
    // the chunks give the text back; an empty text gives none.
    if (units + u > kChunkUnits) {
      out.emplace_back(text.substr(start, before - start));
      start = before;
      units = 0;
    }
    units += u;
  }
  if (start < text.size()) out.emplace_back(text.substr(start));
  return out;
}

// Cuts a text into runs of at most kPieceBytes bytes, each of which becomes one code block.
std::vector<std::string> pieces(std::string_view text) {
  std::vector<std::string> out;
  std::string_view rest = text;
  while (rest.size() > kPieceBytes) {
    std::size_t boundary = kPieceBytes;
    while (boundary > 0 && (static_cast<unsigned char>(rest[boundary]) & 0xC0) == 0x80) --boundary;
    std::size_t cut = boundary;
    const auto lf = rest.substr(0, boundary).rfind('\n');
    // Prefers to cut just after a newline, but only one in the second half of the window; an
    // earlier one would leave a very short piece.
    if (lf != std::string_view::npos && lf >= kPieceBytes / 2) cut = lf + 1;
    out.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  if (!rest.empty()) out.emplace_back(rest);
  return out;
}

// Applies no length limit itself; callers pass a single chunk.
Json rich_text(std::string_view s) {
  Json content = Json::object();
  content["content"] = std::string(s);
  Json item = Json::object();
  item["type"] = "text";
  item["text"] = std::move(content);
  return item;
}

namespace {
std::string first_chunk(std::string_view s) {
  auto c = chunks(s);
  return c.empty() ? std::string() : c.front();
}
}  // namespace

// Text beyond the first chunk is dropped, so a very long path shows up shortened.
Json heading(std::string_view s) {
  Json inner = Json::object();
  inner["rich_text"] = Json::array({rich_text(first_chunk(s))});
  Json block = Json::object();
  block["object"] = "block";
  block["type"] = "heading_3";
  block["heading_3"] = std::move(inner);
  return block;
}

Json code_block(std::string_view piece, bool markdown) {
  Json items = Json::array();
  // The chunks become consecutive rich-text items of one block, so the per-item limit does not
  // split the code visibly.
  for (const auto& c : chunks(piece)) items.push_back(rich_text(c));
  Json inner = Json::object();
  inner["rich_text"] = std::move(items);
  inner["language"] = markdown ? "markdown" : "plain text";
  Json block = Json::object();
  block["object"] = "block";
  block["type"] = "code";
  block["code"] = std::move(inner);
  return block;
}

Json file_block(Media media, std::string_view upload_id, std::string_view name) {
  std::string type = "file";
  if (media == Media::Image) type = "image";
  if (media == Media::Pdf) type = "pdf";
  if (media == Media::Audio) type = "audio";
  if (media == Media::Video) type = "video";
  Json ref = Json::object();
  ref["id"] = std::string(upload_id);
  Json inner = Json::object();
  inner["type"] = "file_upload";
  inner["file_upload"] = std::move(ref);
  // Plain files carry their label in "name", whereas image, PDF, audio and video blocks carry it
  // as a caption. The payload key must equal the block's type.
  if (type == "file") {
    inner["name"] = first_chunk(name);
  } else {
    inner["caption"] = Json::array({rich_text(first_chunk(name))});
  }
  Json block = Json::object();
  block["object"] = "block";
  block["type"] = type;
  block[type] = std::move(inner);
  return block;
}

// Sends the pending blocks to the end of the page and settles their files. A per-file error marks
// the batch's files as failed and still returns success, so the export continues; any other error
// goes to the caller.
std::expected<void, ExportError> append(const client::Client& c, Progress& progress, Batch& batch,
                                        Sent& sent) {
  if (batch.pending.empty()) return {};
  // The batch is emptied before the request, so blocks are not sent again by a later append,
  // whatever the outcome.
  std::vector<Pending> taken = std::move(batch.pending);
  batch.pending.clear();
  batch.json_bytes = 0;
  batch.uploads = 0;
  Json children = Json::array();
  for (const auto& p : taken) children.push_back(p.block);
  Json body = Json::object();
  body["children"] = std::move(children);
  body["position"] = Json{{"type", "end"}};
  auto r = client::request(c, progress, Method::PATCH, "/v1/blocks/" + batch.page_id + "/children",
                           std::move(body));
  if (r) {
    for (const auto& p : taken) {
      // Kind 0 credits a text, kind 1 an upload, and kind 2 credits nothing. The listed check
      // keeps a file already recorded from being counted here, or entered again below when several
      // of its blocks fail.
      if (!p.path || p.kind > 1 || sent.listed(*p.path)) continue;
      if (p.kind == 1) {
        ++sent.uploaded;
      } else {
        ++sent.inlined;
      }
    }
    return {};
  }
  if (!r.error().per_file()) return std::unexpected(r.error());
  for (const auto& p : taken) {
    if (p.path && !sent.listed(*p.path)) sent.failed.emplace_back(*p.path, r.error().display());
  }
  return {};
}

std::expected<void, ExportError> push(const client::Client& c, Progress& progress, Batch& batch,
                                      Sent& sent, Pending block) {
  const std::uint64_t len = block.block.dump().size();
  // Flushes before adding, when the new block would break a limit. A block that is too large on
  // its own still enters an empty batch.
  if (!batch.pending.empty() &&
      (batch.pending.size() >= kBatchBlocks || batch.json_bytes + len > kBatchJson)) {
    if (auto r = append(c, progress, batch, sent); !r) return r;
  }
  batch.json_bytes += len;
  batch.pending.push_back(std::move(block));
  return {};
}

// Queues one text as a heading and its code blocks. Progress advances once they are queued, which
// may be before they are sent.
std::expected<void, ExportError> send_blocks(const client::Client& c, Progress& progress,
                                             Batch& batch, Sent& sent,
                                             const text::Section& section) {
  if (auto r = progress.step(section.path); !r) return r;
  std::vector<Json> blocks{heading(section.path)};
  if (!section.text.empty()) {
    for (const auto& p : pieces(section.text)) blocks.push_back(code_block(p, section.markdown));
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // Only the last block credits the file: a heading with two pieces gets kinds 2, 2, 0. A text
    // whose blocks span two batches is thus counted once, after its end has arrived. An empty text
    // has just its heading, with kind 0.
    const std::uint8_t kind = i + 1 == blocks.size() ? 0 : 2;
    if (auto r = push(c, progress, batch, sent, Pending{section.path, std::move(blocks[i]), kind});
        !r) {
      return r;
    }
  }
  progress.done += 1;
  progress.bytes_done += section.bytes;
  return {};
}

std::expected<Sent, ExportError> send(std::string_view token,
                                      const std::optional<std::string>& parent,
                                      std::string_view root, const Plan& plan,
                                      const ClientConfig& config, Progress& progress) {
  std::optional<std::string> parent_id;
  // A blank parent is treated like none, while one that cannot be parsed is an error before any
  // request is made.
  if (parent && !zelto_base::text::blank(*parent)) {
    parent_id = parse_notion_id(*parent);
    if (!parent_id) return std::unexpected(ExportError::of(Kind::bad_target));
  }
  auto made = client::Client::make(Target::Notion, config.notion_base, token, config.timeout);
  if (!made) return std::unexpected(made.error());
  const client::Client& c = *made;
  Sent sent;

  std::vector<text::Section> texts;
  std::vector<ToUpload> uploads;
  // Files that fail here still advance the progress, as they will not pass through the later
  // loops.
  auto failed_early = [&](const PlannedFile& f, std::string why) {
    sent.failed.emplace_back(f.path, std::move(why));
    progress.done += 1;
    progress.bytes_done += f.bytes;
  };
  for (const auto& f : plan.files) {
    // The plan came back from the page: only what the planner could have planned is sent.
    if (auto refused = walk::check_planned(Target::Notion, f)) {
      failed_early(f, ExportError::file(*refused).display());
      continue;
    }
    if (const auto* up = std::get_if<zelto_export::Upload>(&f.action)) {
      uploads.push_back(ToUpload{&f, up->media, up->mime});
      continue;
    }
    if (auto r = progress.step(f.path); !r) return std::unexpected(r.error());
    auto section = text::read_section(root, f);
    // There are three outcomes: a read error fails the file, a section is kept as text, and an
    // empty result means the content is not usable as text, so it is uploaded if its extension has
    // a media type for Notion.
    if (!section) {
      failed_early(f, ExportError::file(section.error()).display());
    } else if (*section) {
      texts.push_back(std::move(**section));
    } else {
      const auto ext = walk::extension_of(base_name(f.path));
      const auto found = ext ? walk::media_for(Target::Notion, *ext) : std::nullopt;
      if (found) {
        uploads.push_back(ToUpload{&f, found->media, std::string(found->mime)});
      } else {
        failed_early(f, "UTF-8 글이 아니다");
      }
    }
  }

  if (auto r = progress.step(plan.title); !r) return std::unexpected(r.error());
  const std::string summary = text::overview(plan);
  std::size_t lines = line_count(summary);
  std::size_t size = summary.size();
  std::size_t on_page = 0;
  std::string page_text = summary;
  for (const auto& t : texts) {
    // Stops at the first text that does not fit instead of trying smaller ones after it, so the
    // page holds a prefix of the list and the appended blocks continue in the same order.
    if (!fits_on_page(t)) break;
    const std::string rendered = text::render_section(t);
    const std::size_t blocks = block_count(t, rendered);
    if (size + rendered.size() > kPageBytes || lines + blocks > kPageBlocks) break;
    size += rendered.size();
    lines += blocks;
    page_text += "\n" + rendered;
    ++on_page;
  }

  auto create = [&](const std::string& markdown) {
    Json body = Json::object();
    if (parent_id) body["parent"] = Json{{"page_id", *parent_id}};
    body["markdown"] = markdown;
    return client::request(c, progress, Method::POST, "/v1/pages", std::move(body));
  };
  auto page = create(page_text);
  if (!page) {
    const auto& e = page.error();
    // If the service rejects the content, the page is created with the summary alone, and on_page
    // = 0 sends all texts as blocks instead. An error naming the parent would recur, and with
    // on_page already 0 the same body would be repeated, so neither is retried.
    if (e.kind == Kind::http && e.status == 400 && e.code == "validation_error" &&
        e.text.find("parent") == std::string::npos && on_page > 0) {
      on_page = 0;
      page = create(summary);
    }
  }
  if (!page) {
    if (page.error().kind == Kind::http && page.error().status == 404) {
      return std::unexpected(ExportError::of(Kind::not_found));
    }
    return std::unexpected(page.error());
  }
  Batch batch;
  if (!usable_id(*page, batch.page_id)) return std::unexpected(no_id());
  if (auto it = page->find("url"); it != page->end() && it->is_string()) {
    sent.url = it->get<std::string>();
  } else {
    // Without a URL in the reply, one is built from the page id with its hyphens removed.
    std::string bare = batch.page_id;
    std::erase(bare, '-');
    sent.url = "https://" + std::string(kWebHost) + "/" + bare;
  }
  for (std::size_t i = 0; i < on_page; ++i) {
    progress.done += 1;
    progress.bytes_done += texts[i].bytes;
  }
  sent.inlined += on_page;

  // Holds success by default, so `stopped` tests true while work may continue and false once an
  // error is stored.
  std::expected<void, ExportError> stopped;
  for (std::size_t i = on_page; i < texts.size() && stopped; ++i) {
    stopped = send_blocks(c, progress, batch, sent, texts[i]);
  }
  for (std::size_t i = 0; i < uploads.size() && stopped; ++i) {
    const ToUpload& up = uploads[i];
    if (auto r = progress.step(up.file->path); !r) {
      stopped = r;
      break;
    }
    const std::uint64_t start = progress.bytes_done;
    auto id = upload(c, progress, root, up, start);
    if (id) {
      const std::string folder = folder_of(up.file->path);
      // A heading is queued when the folder changes, and the folder is remembered so that
      // neighbouring files share it. The heading has no path and kind 2, so append neither credits
      // nor fails a file for it.
      if (folder != batch.folder) {
        batch.folder = folder;
        if (!folder.empty()) {
          stopped = push(c, progress, batch, sent, Pending{std::nullopt, heading(folder + "/"), 2});
          if (!stopped) break;
        }
      }
      // The block refers to the upload by id, so it is queued only after the upload succeeded; the
      // file is credited when the batch is accepted.
      stopped =
          push(c, progress, batch, sent,
               Pending{up.file->path, file_block(up.media, *id, base_name(up.file->path)), 1});
      if (!stopped) break;
      if (++batch.uploads > kBatchUploads) stopped = append(c, progress, batch, sent);
      if (!stopped) break;
    } else if (id.error().per_file()) {
      sent.failed.emplace_back(up.file->path, id.error().display());
    } else {
      stopped = std::unexpected(id.error());
      break;
    }
    progress.done += 1;
    // Sets the total from the planned size, overriding the per-part progress, so it stays
    // consistent even if the upload failed or the file's size changed.
    progress.bytes_done = start + up.file->bytes;
  }
  // A cancel that came during the last upload still counts: the user sees "Stopping" and
  // must get the cancelled answer, with what was uploaded listed on the page.
  if (stopped) stopped = progress.ask();
  if (!stopped) {
    // After a cancel the queued blocks are still sent, but the cancel is returned whatever that
    // request gives. Other errors leave the queue unsent.
    if (stopped.error().kind == Kind::cancelled) (void)append(c, progress, batch, sent);
    return std::unexpected(stopped.error());
  }
  // Blocks below the batch limits are still pending here; without this last flush they would never
  // reach the page.
  if (auto r = append(c, progress, batch, sent); !r) return std::unexpected(r.error());
  progress.finish();
  return sent;
}

}  // namespace notion

}  // namespace zelto_export
