#include "heif.hpp"

#include "bytes.hpp"

#include <libheif/heif.h>

#include <memory>
#include <vector>

namespace zelto_rename::meta::photo {

namespace {

constexpr std::size_t kMostExif = 4u << 20;

// libheif pulls the bytes it wants through these calls, so it reads from the descriptor
// we opened and checked rather than opening the name again.
struct Cursor {
  const Source& file;
  std::uint64_t at = 0;
};

int64_t position(void* user) {
  return static_cast<int64_t>(static_cast<Cursor*>(user)->at);
}

int read_bytes(void* data, size_t size, void* user) {
  auto* c = static_cast<Cursor*>(user);
  auto got = c->file.read(c->at, size);
  if (!got) return 1;
  std::copy(got->begin(), got->end(), static_cast<char*>(data));
  c->at += size;
  return 0;
}

int seek(int64_t position, void* user) {
  auto* c = static_cast<Cursor*>(user);
  if (position < 0 || static_cast<std::uint64_t>(position) > c->file.size()) return 1;
  c->at = static_cast<std::uint64_t>(position);
  return 0;
}

heif_reader_grow_status wait_for_size(int64_t target, void* user) {
  auto* c = static_cast<Cursor*>(user);
  return target >= 0 && static_cast<std::uint64_t>(target) <= c->file.size()
             ? heif_reader_grow_status_size_reached
             : heif_reader_grow_status_size_beyond_eof;
}

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};

}  // namespace

std::optional<std::string> heif_exif(const Source& file) {
  heif_reader reader{};
  reader.reader_api_version = 1;
  reader.get_position = position;
  reader.read = read_bytes;
  reader.seek = seek;
  reader.wait_for_file_size = wait_for_size;
  Cursor cursor{file};

  std::unique_ptr<heif_context, ContextFree> ctx(heif_context_alloc());
  if (!ctx) return std::nullopt;
  if (heif_context_read_from_reader(ctx.get(), &reader, &cursor, nullptr).code != heif_error_Ok) {
    return std::nullopt;
  }
  heif_image_handle* raw = nullptr;
  if (heif_context_get_primary_image_handle(ctx.get(), &raw).code != heif_error_Ok) {
    return std::nullopt;
  }
  std::unique_ptr<heif_image_handle, HandleFree> handle(raw);
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle.get(), "Exif");
  if (count <= 0) return std::nullopt;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", ids.data(), count);
  const std::size_t size = heif_image_handle_get_metadata_size(handle.get(), ids[0]);
  if (size < 4 || size > kMostExif) return std::nullopt;
  std::string item(size, '\0');
  if (heif_image_handle_get_metadata(handle.get(), ids[0], item.data()).code != heif_error_Ok) {
    return std::nullopt;
  }
  // The item starts with the offset of the TIFF header past these four bytes.
  const std::uint64_t skip = std::uint64_t{bytes::be32(item, 0)} + 4;
  if (skip >= item.size()) return std::nullopt;
  return item.substr(skip);
}

}  // namespace zelto_rename::meta::photo
