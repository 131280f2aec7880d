#include "gtk_shell.hpp"

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>

namespace zelto_desktop_lib::shell {

namespace {

GInputStream* stream_of(std::vector<std::uint8_t> body, gint64& length) {
  length = static_cast<gint64>(body.size());
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  return stream;
}

void finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length, int status,
            std::string_view mime, SoupMessageHeaders* headers) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  if (!mime.empty())
    webkit_uri_scheme_response_set_content_type(response, std::string(mime).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void finish_empty(WebKitURISchemeRequest* request, int status, SoupMessageHeaders* headers) {
  gint64 length = 0;
  GInputStream* stream = stream_of({}, length);
  finish(request, stream, length, status, "", headers);
}

std::string unescaped_path(WebKitURISchemeRequest* request) {
  const char* raw = webkit_uri_scheme_request_get_path(request);
  if (raw == nullptr) return "/";
  char* text = g_uri_unescape_string(raw, nullptr);
  std::string path = text != nullptr ? text : raw;
  g_free(text);
  return path;
}

}  // namespace

void MainWindow::serve_page_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  auto page = serve_page(*w->setup_.assets, unescaped_path(request));
  if (!page) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, page.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!page->csp.empty())
    soup_message_headers_append(headers, "Content-Security-Policy", page->csp.c_str());
  soup_message_headers_append(headers, "Content-Type", page->mime.c_str());
  gint64 length = 0;
  GInputStream* stream = stream_of(std::move(page->body), length);
  finish(request, stream, length, 200, page->mime, headers);
}

void MainWindow::serve_asset_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                              std::string(kPageOrigin).c_str());
  soup_message_headers_append(headers, "Access-Control-Expose-Headers",
                              "Content-Range, Accept-Ranges, Content-Length");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method != nullptr && std::string_view(method) == "OPTIONS") {
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "GET, HEAD");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Range");
    finish_empty(request, 204, headers);
    return;
  }
  const char* range = nullptr;
  if (SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request)) {
    range = soup_message_headers_get_one(in, "Range");
  }
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  AssetResponse r = serve_asset(w->setup_.allows, raw_path != nullptr ? raw_path : "",
                                range != nullptr ? range : "");
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  if (!r.content_range.empty())
    soup_message_headers_append(headers, "Content-Range", r.content_range.c_str());
  if (r.status != 200 && r.status != 206) {
    finish_empty(request, r.status, headers);
    return;
  }
  soup_message_headers_append(headers, "Content-Type", r.mime.c_str());
  if (r.status == 206) {
    auto bytes = read_range(r);
    if (!bytes) {
      finish_empty(request, 500, headers);
      return;
    }
    gint64 length = 0;
    GInputStream* stream = stream_of(std::move(*bytes), length);
    soup_message_headers_append(headers, "Content-Length", std::to_string(length).c_str());
    finish(request, stream, length, 206, r.mime, headers);
    return;
  }
  soup_message_headers_append(headers, "Content-Length", std::to_string(r.file_size).c_str());
  GInputStream* stream = g_unix_input_stream_new(r.fd.release(), TRUE);
  finish(request, stream, static_cast<gint64>(r.file_size), 200, r.mime, headers);
}

}  // namespace zelto_desktop_lib::shell
