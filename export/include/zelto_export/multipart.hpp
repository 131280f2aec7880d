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

}  // namespace zelto_export::multipart
