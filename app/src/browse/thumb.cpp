#include "zelto_desktop_lib/browse/thumb.hpp"

#include <zelto_base/unique_fd.hpp>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace zelto_desktop_lib::browse {

namespace {

// Some loaders decode the whole picture before scaling it: larger ones get no thumbnail
// rather than hundreds of megabytes.
constexpr long long kMaxPixels = 1LL << 26;

struct Fit {
  int size;
  bool too_large = false;
};

// Shrinks the picture to fit the box as soon as its dimensions are known; small pictures
// keep theirs.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* fit = static_cast<Fit*>(data);
  if (1LL * width * height > kMaxPixels) {
    fit->too_large = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);  // makes the loader stop before allocating
    return;
  }
  const int box = fit->size;
  if (width <= box && height <= box) return;
  if (width >= height) {
    gdk_pixbuf_loader_set_size(loader, box,
                               std::max(1, static_cast<int>(1LL * height * box / width)));
  } else {
    gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(1LL * width * box / height)),
                               box);
  }
}

struct LoaderRef {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool closed = false;
  ~LoaderRef() {
    if (!closed) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
  }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> thumbnail(std::string_view path, std::uint32_t size) {
  if (size == 0) return std::nullopt;
  const std::string p(path);
  // Non-blocking open and a regular-file check: a FIFO or device is never read.
  zelto_base::UniqueFd fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

  Fit fit{static_cast<int>(std::min<std::uint32_t>(size, 1u << 15))};
  LoaderRef ref;
  g_signal_connect(ref.loader, "size-prepared", G_CALLBACK(on_size_prepared), &fit);
  guchar buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (!gdk_pixbuf_loader_write(ref.loader, buf, static_cast<gsize>(n), nullptr) ||
        fit.too_large) {
      return std::nullopt;
    }
  }
  ref.closed = true;
  if (!gdk_pixbuf_loader_close(ref.loader, nullptr) || fit.too_large) return std::nullopt;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(ref.loader);  // owned by the loader
  if (pixbuf == nullptr) return std::nullopt;

  gchar* png = nullptr;
  gsize png_len = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &png, &png_len, "png", nullptr, nullptr)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(png),
                                reinterpret_cast<std::uint8_t*>(png) + png_len);
  g_free(png);
  return out;
}

}  // namespace zelto_desktop_lib::browse
