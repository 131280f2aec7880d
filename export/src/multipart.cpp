#include "zelto_export/multipart.hpp"

#include <cstdint>
#include <cstdio>
#include <random>

namespace zelto_export::multipart {

namespace {

bool kept_in_ext_value(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string disposition(std::string_view name) {
  return "Content-Disposition: form-data; name=\"" + quote(name) + "\"";
}

std::string boundary() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char buf[48];
  std::snprintf(buf, sizeof buf, "----zelto-%016llx%016llx", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()));
  return buf;
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

void file_part(std::vector<Part>& parts, std::string_view name, std::string_view file_name,
               std::string_view content_type, std::string data) {
  std::string h = disposition(name) + "; filename=\"" + quote(file_name) + "\"";
  bool ascii = true;
  for (const char c : file_name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) {
    h += "; filename*=UTF-8''";
    for (const char ch : file_name) {
      const auto c = static_cast<unsigned char>(ch);
      if (kept_in_ext_value(c)) {
        h += static_cast<char>(c);
      } else {
        char esc[4];
        std::snprintf(esc, sizeof esc, "%%%02X", c);
        h += esc;
      }
    }
  }
  h += "\r\nContent-Type: ";
  h += content_type;
  h += "\r\n";
  parts.push_back(Part{std::move(h), std::move(data)});
}

void json_part(std::vector<Part>& parts, std::string_view name, std::string json) {
  parts.push_back(
      Part{disposition(name) + "\r\nContent-Type: application/json\r\n", std::move(json)});
}

void text_part(std::vector<Part>& parts, std::string_view name, std::string value) {
  parts.push_back(Part{disposition(name) + "\r\n", std::move(value)});
}

Form finish(std::vector<Part> parts) {
  std::string b;
  for (;;) {
    b = boundary();
    bool clash = false;
    for (const auto& p : parts) {
      if (p.headers.find(b) != std::string::npos || p.data.find(b) != std::string::npos) {
        clash = true;
        break;
      }
    }
    if (!clash) break;
  }
  std::size_t size = b.size() + 6;
  for (const auto& p : parts) size += b.size() + 4 + p.headers.size() + 2 + p.data.size() + 2;
  Form form;
  form.body.reserve(size);
  for (const auto& p : parts) {
    form.body += "--";
    form.body += b;
    form.body += "\r\n";
    form.body += p.headers;
    form.body += "\r\n";
    form.body += p.data;
    form.body += "\r\n";
  }
  form.body += "--";
  form.body += b;
  form.body += "--\r\n";
  form.content_type = "multipart/form-data; boundary=" + b;
  return form;
}

}  // namespace zelto_export::multipart
