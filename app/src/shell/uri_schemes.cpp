/*
 * Answers WebKit's requests for the app's own pages and for files. Pages are answered directly
 * from the assets in the setup. File requests become an AssetJob that a GTask carries from
 * serve_asset_request to work_out_asset on a worker thread and back to answer_asset, which alone
 * touches the request again. Answers with a response go through finish, which uses up the stream
 * and headers it is given.
 */
#include "gtk_shell.hpp"

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>

namespace zelto_desktop_lib::shell {

namespace {

// The body moves into a heap vector that the GBytes points at without a copy, and the free
// function deletes the vector when the last reference goes. The length must be read before the
// move empties the body.
GInputStream* stream_of(std::vector<std::uint8_t> body, gint64& length) {
  length = static_cast<gint64>(body.size());
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream holds its own reference, so the bytes outlive this one.
  g_bytes_unref(bytes);
  return stream;
}

// Takes over both stream and headers, so a caller must not use or free either afterwards. An empty
// mime sets no content type.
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
  // Unescaping yields null for a malformed escape, and the raw text is used then; "/a%20b" becomes
  // "/a b".
  std::string path = text != nullptr ? text : raw;
  g_free(text);
  return path;
}

}  // namespace

void MainWindow::serve_page_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  auto page = serve_page(*w->setup_.assets, unescaped_path(request));
  if (!page) {
    // A page that cannot be served ends the request with a GError, not with an HTTP status.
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

namespace {

// One asset request: what the page asked, and the answer worked out off the main thread.
struct AssetJob {
  // Holds a reference of its own, since the answer comes after the scheme callback has returned;
  // free_job drops it.
  WebKitURISchemeRequest* request;
  AssetAllows allows;
  std::string path;
  std::string range;
  AssetResponse response;
  std::vector<std::uint8_t> body;  // the bytes of a 206 answer
  bool read_failed = false;
};

void free_job(gpointer data) {
  auto* job = static_cast<AssetJob*>(data);
  g_object_unref(job->request);
  delete job;
}

// Runs on the worker thread and works on the job's plain fields only. A 206 body is read into
// memory here, while a 200 answer keeps its open descriptor for streaming later.
void work_out_asset(GTask* task, gpointer /*source*/, gpointer data, GCancellable* /*cancel*/) {
  auto* job = static_cast<AssetJob*>(data);
  job->response = serve_asset(job->allows, job->path, job->range);
  if (job->response.status == 206) {
    auto bytes = read_range(job->response);
    if (bytes) {
      job->body = std::move(*bytes);
    } else {
      // The status stays 206; answer_asset checks this flag and sends a 500 instead.
      job->read_failed = true;
    }
  }
  // The result is TRUE even after a failed read, because failures travel inside the job. Returning
  // it is what sends control back to answer_asset.
  g_task_return_boolean(task, TRUE);
}

// Back on the main thread: the request is answered.
void answer_asset(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  auto* job = static_cast<AssetJob*>(g_task_get_task_data(G_TASK(result)));
  WebKitURISchemeRequest* request = job->request;
  AssetResponse& r = job->response;
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Set before the status is looked at, so error answers also carry the headers that let the page
  // read them.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                              std::string(kPageOrigin).c_str());
  soup_message_headers_append(headers, "Access-Control-Expose-Headers",
                              "Content-Range, Accept-Ranges, Content-Length");
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  if (!r.content_range.empty())
    soup_message_headers_append(headers, "Content-Range", r.content_range.c_str());
  if (r.status != 200 && r.status != 206) {
    finish_empty(request, r.status, headers);
    return;
  }
  soup_message_headers_append(headers, "Content-Type", r.mime.c_str());
  if (r.status == 206) {
    if (job->read_failed) {
      finish_empty(request, 500, headers);
      return;
    }
    gint64 length = 0;
    GInputStream* stream = stream_of(std::move(job->body), length);
    // Counts the bytes really held in the body, which stream_of has just measured.
    soup_message_headers_append(headers, "Content-Length", std::to_string(length).c_str());
    finish(request, stream, length, 206, r.mime, headers);
    return;
  }
  // WebKit reads a stream of a regular file on a thread of its own.
  soup_message_headers_append(headers, "Content-Length", std::to_string(r.file_size).c_str());
  // Ownership of the descriptor passes to the stream, which closes it; release keeps the response
  // from closing it a second time.
  GInputStream* stream = g_unix_input_stream_new(r.fd.release(), TRUE);
  finish(request, stream, static_cast<gint64>(r.file_size), 200, r.mime, headers);
}

}  // namespace

void MainWindow::serve_asset_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A cross-origin request with a Range header may be preceded by an OPTIONS preflight. It is
  // answered at once, without a job or any look at the disk.
  if (method != nullptr && std::string_view(method) == "OPTIONS") {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                                std::string(kPageOrigin).c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "GET, HEAD");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Range");
    finish_empty(request, 204, headers);
    return;
  }
  const char* range = nullptr;
  if (SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request)) {
    range = soup_message_headers_get_one(in, "Range");
  }
  // The path goes to the job without the unescaping that serve_page_request does.
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  // A slow disk or network folder, or a FIFO named like a photo, must never stall the
  // window: the file is looked at and read on a worker thread.
  auto* job = new AssetJob{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                           w->setup_.allows,
                           raw_path != nullptr ? raw_path : "",
                           range != nullptr ? range : "",
                           {},
                           {},
                           false};
  // The task remembers the main context of the thread that creates it, and answer_asset is called
  // there.
  GTask* task = g_task_new(nullptr, nullptr, &answer_asset, nullptr);
  g_task_set_task_data(task, job, &free_job);
  g_task_run_in_thread(task, &work_out_asset);
  // The running task keeps its own reference, so this one can go; the job is freed with the task.
  g_object_unref(task);
}

}  // namespace zelto_desktop_lib::shell
