// Sending a plan to Notion: one new page holding the summary and as many inline texts as
// fit, then the other texts as headings and code blocks and the uploads as file blocks,
// appended to the page in batches.
#pragma once

#include "zelto_export/client.hpp"
#include "zelto_export/error.hpp"
#include "zelto_export/plan.hpp"
#include "zelto_export/send.hpp"
#include "zelto_export/text.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_export {

// A candidate of 32 hex digits, or 36 with dashes at 8-4-4-4-12, as the dashed lower-case id.
std::optional<std::string> normalize_notion_id(std::string_view candidate);
// A page id, or a page address copied from the browser, as the dashed id; none otherwise.
std::optional<std::string> parse_notion_id(std::string_view text);

namespace notion {

using Json = client::Json;

inline constexpr std::string_view kWebHost = "www.notion.so";
inline constexpr std::size_t kChunkUnits = 2000;
inline constexpr std::size_t kPieceBytes = 60'000;
inline constexpr std::size_t kPageBytes = 200'000;
inline constexpr std::size_t kPageBlocks = 900;
inline constexpr std::size_t kBatchBlocks = 100;
inline constexpr std::uint64_t kBatchJson = 350'000;
inline constexpr std::uint64_t kBatchUploads = 9;
inline constexpr std::uint64_t kSinglePartMax = 20'971'520;
inline constexpr std::uint64_t kPartBytes = 10'485'760;

// One block waiting to be appended.
struct Pending {
  std::optional<std::string> path;  // none for folder headings
  Json block;
  std::uint8_t kind = 2;  // 0: last block of a text, 1: an upload's block, 2: any other
};

// The append state of the created page.
struct Batch {
  std::string page_id;
  std::vector<Pending> pending;
  std::string folder;  // folder of the last upload that got a heading
  std::uint64_t json_bytes = 0;
  std::uint64_t uploads = 0;
};

// UTF-16 code units of a text (a character beyond the BMP counts 2).
std::size_t utf16_units(std::string_view text);
// Pieces of at most 2,000 UTF-16 units, cut only between characters.
std::vector<std::string> chunks(std::string_view text);
// Pieces of at most 60,000 bytes, cut after a line feed past 30,000 where there is one.
std::vector<std::string> pieces(std::string_view text);

Json rich_text(std::string_view s);
Json heading(std::string_view s);
Json code_block(std::string_view piece, bool markdown);
Json file_block(Media media, std::string_view upload_id, std::string_view name);

// Sends everything pending in one PATCH; a service or file error lists the files it held.
std::expected<void, ExportError> append(const client::Client& c, Progress& progress, Batch& batch,
                                        Sent& sent);
// Queues a block, appending first when the batch is full.
std::expected<void, ExportError> push(const client::Client& c, Progress& progress, Batch& batch,
                                      Sent& sent, Pending block);
// A text that did not go onto the page: its heading and code blocks.
std::expected<void, ExportError> send_blocks(const client::Client& c, Progress& progress,
                                             Batch& batch, Sent& sent,
                                             const text::Section& section);

std::expected<Sent, ExportError> send(std::string_view token,
                                      const std::optional<std::string>& parent,
                                      std::string_view root, const Plan& plan,
                                      const ClientConfig& config, Progress& progress);

}  // namespace notion

}  // namespace zelto_export
