// multipart/form-data bodies for file uploads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto_export::multipart {

struct Part {
  std::string headers;  // header lines, each ending in "\r\n"
  std::string data;
};

struct Form {
  std::string content_type;
  std::string body;
};

// The text made safe inside a quoted header parameter: '"', CR and LF as %22, %0D, %0A.
std::string quote(std::string_view text);

// A file part; a file name outside ASCII also gets its percent-encoded filename*.
void file_part(std::vector<Part>& parts, std::string_view name, std::string_view file_name,
               std::string_view content_type, std::string data);
// A JSON field ("Content-Type: application/json").
void json_part(std::vector<Part>& parts, std::string_view name, std::string json);
// A plain text field.
void text_part(std::vector<Part>& parts, std::string_view name, std::string value);

// The body with a boundary found in no part; the parts are consumed.
Form finish(std::vector<Part> parts);

// A body whose last part's data is `slot_bytes` bytes left to be filled in place (a file
// read straight into the body, never held twice). Fill body[slot, slot + slot_bytes), then
// call `seal`.
struct SlotForm {
  Form form;
  std::size_t slot = 0;
  std::size_t slot_bytes = 0;
  std::string boundary;
  std::vector<Part> parts;  // their headers and small data, for a new layout
};
SlotForm finish_with_slot(std::vector<Part> parts, std::size_t slot_bytes);
// Draws a new boundary in the rare case that the filled data holds the old one.
void seal(SlotForm& form);

}  // namespace zelto_export::multipart
