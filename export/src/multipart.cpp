/*
 * Builds multipart/form-data request bodies. The part helpers append header and data pairs to the
 * caller's vector, and finish or finish_with_slot joins them under a random boundary that occurs
 * in none of them. The slot variant leaves zeroed room after the last part's data, so a caller can
 * read a file straight into the body. Once that room is filled, seal has to run before sending,
 * because only seal compares the late bytes with the boundary.
 */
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
  // Ten prefix characters, 32 hex digits and the terminator take 43 of the 48 bytes, so the text
  // is not truncated.
  std::snprintf(buf, sizeof buf, "----zelto-%016llx%016llx", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()));
  return buf;
}

}  // namespace

// Escapes just the characters that would end the quoted value or its header line: `a"b` becomes
// `a%22b`. A literal percent sign passes through unchanged.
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
  // A non-ASCII name goes out twice: as raw bytes in filename, and percent-encoded byte by byte in
  // filename*, where "é" becomes %C3%A9.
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
  // Part headers end with a single CRLF; lay_out adds the second one that makes the blank line
  // before the data.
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

namespace {

bool clashes(const std::vector<Part>& parts, const std::string& b) {
  for (const auto& p : parts) {
    if (p.headers.find(b) != std::string::npos || p.data.find(b) != std::string::npos) return true;
  }
  return false;
}

// Lays the parts out under boundary `b`; the last part's data is followed by `slot_bytes`
// bytes of room, whose offset is returned.
std::size_t lay_out(const std::vector<Part>& parts, const std::string& b, std::size_t slot_bytes,
                    std::string& body) {
  std::size_t size = b.size() + 6 + slot_bytes;
  // Mirrors the appends below, so a change to the framing there has to change these counts too.
  for (const auto& p : parts) size += b.size() + 4 + p.headers.size() + 2 + p.data.size() + 2;
  body.clear();
  body.reserve(size);
  std::size_t slot = 0;
  for (const auto& p : parts) {
    body += "--";
    body += b;
    body += "\r\n";
    body += p.headers;
    body += "\r\n";
    body += p.data;
    // Compares addresses, so just the last element gets the room. With no parts, no room is added
    // and the offset stays 0.
    if (&p == &parts.back()) {
      slot = body.size();
      body.append(slot_bytes, '\0');
    }
    body += "\r\n";
  }
  body += "--";
  body += b;
  body += "--\r\n";
  return slot;
}

}  // namespace

Form finish(std::vector<Part> parts) {
  std::string b = boundary();
  while (clashes(parts, b)) b = boundary();
  Form form;
  lay_out(parts, b, 0, form.body);
  form.content_type = "multipart/form-data; boundary=" + b;
  return form;
}

SlotForm finish_with_slot(std::vector<Part> parts, std::size_t slot_bytes) {
  SlotForm out;
  out.boundary = boundary();
  while (clashes(parts, out.boundary)) out.boundary = boundary();
  out.slot = lay_out(parts, out.boundary, slot_bytes, out.form.body);
  out.slot_bytes = slot_bytes;
  // Kept so that seal can lay the body out again under another boundary.
  out.parts = std::move(parts);
  out.form.content_type = "multipart/form-data; boundary=" + out.boundary;
  return out;
}

void seal(SlotForm& f) {
  const std::string_view data(f.form.body.data() + f.slot, f.slot_bytes);
  if (data.find(f.boundary) == std::string_view::npos) return;
  // Laid out again with the data as an ordinary part: a copy, once in a blue moon.
  f.parts.back().data.append(data);
  f.form = finish(std::move(f.parts));
  f.parts.clear();
  f.slot_bytes = 0;
}

}  // namespace zelto_export::multipart
