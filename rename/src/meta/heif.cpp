#include "heif.hpp"

#include "bytes.hpp"

#include <libheif/heif.h>

#include <dlfcn.h>

#include <memory>
#include <optional>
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

// libheif is opened on the first HEIF file rather than linked: it brings its codecs (x265,
// aom, dav1d, de265), which would cost every command about 2 MiB of memory at start while we
// only ever read the container's metadata.
struct Heif {
  decltype(&heif_context_alloc) context_alloc = nullptr;
  decltype(&heif_context_free) context_free = nullptr;
  decltype(&heif_context_read_from_reader) read_from_reader = nullptr;
  decltype(&heif_context_get_primary_image_handle) primary_image_handle = nullptr;
  decltype(&heif_image_handle_release) handle_release = nullptr;
  decltype(&heif_image_handle_get_number_of_metadata_blocks) metadata_blocks = nullptr;
  decltype(&heif_image_handle_get_list_of_metadata_block_IDs) metadata_ids = nullptr;
  decltype(&heif_image_handle_get_metadata_size) metadata_size = nullptr;
  decltype(&heif_image_handle_get_metadata) metadata = nullptr;
};

template <class F>
bool bind(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(::dlsym(lib, name));
  return out != nullptr;
}

// Loaded once and kept for the life of the process; null when the library is missing.
const Heif* heif() {
  static const std::optional<Heif> loaded = []() -> std::optional<Heif> {
    void* lib = ::dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return std::nullopt;
    Heif h;
    const bool ok =
        bind(lib, "heif_context_alloc", h.context_alloc) &&
        bind(lib, "heif_context_free", h.context_free) &&
        bind(lib, "heif_context_read_from_reader", h.read_from_reader) &&
        bind(lib, "heif_context_get_primary_image_handle", h.primary_image_handle) &&
        bind(lib, "heif_image_handle_release", h.handle_release) &&
        bind(lib, "heif_image_handle_get_number_of_metadata_blocks", h.metadata_blocks) &&
        bind(lib, "heif_image_handle_get_list_of_metadata_block_IDs", h.metadata_ids) &&
        bind(lib, "heif_image_handle_get_metadata_size", h.metadata_size) &&
        bind(lib, "heif_image_handle_get_metadata", h.metadata);
    if (!ok) {
      ::dlclose(lib);
      return std::nullopt;
    }
    return h;
  }();
  return loaded ? &*loaded : nullptr;
}

}  // namespace

std::optional<std::string> heif_exif(const Source& file) {
  heif_reader reader{};
  reader.reader_api_version = 1;
  reader.get_position = position;
  reader.read = read_bytes;
  reader.seek = seek;
  reader.wait_for_file_size = wait_for_size;
  Cursor cursor{file};
  const Heif* h = heif();
  if (!h) return std::nullopt;

  auto context_free = [h](heif_context* c) { h->context_free(c); };
  std::unique_ptr<heif_context, decltype(context_free)> ctx(h->context_alloc(), context_free);
  if (!ctx) return std::nullopt;
  if (h->read_from_reader(ctx.get(), &reader, &cursor, nullptr).code != heif_error_Ok) {
    return std::nullopt;
  }
  heif_image_handle* raw = nullptr;
  if (h->primary_image_handle(ctx.get(), &raw).code != heif_error_Ok) return std::nullopt;
  auto handle_release = [h](heif_image_handle* p) { h->handle_release(p); };
  std::unique_ptr<heif_image_handle, decltype(handle_release)> handle(raw, handle_release);
  const int count = h->metadata_blocks(handle.get(), "Exif");
  if (count <= 0) return std::nullopt;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  h->metadata_ids(handle.get(), "Exif", ids.data(), count);
  const std::size_t size = h->metadata_size(handle.get(), ids[0]);
  if (size < 4 || size > kMostExif) return std::nullopt;
  std::string item(size, '\0');
  if (h->metadata(handle.get(), ids[0], item.data()).code != heif_error_Ok) {
    return std::nullopt;
  }
  // The item starts with the offset of the TIFF header past these four bytes.
  const std::uint64_t skip = std::uint64_t{bytes::be32(item, 0)} + 4;
  if (skip >= item.size()) return std::nullopt;
  return item.substr(skip);
}

}  // namespace zelto_rename::meta::photo
