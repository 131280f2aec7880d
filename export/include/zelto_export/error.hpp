// The failures of an export: what the planner's file helpers report (IoError) and the one
// error of a send (ExportError), whose display texts are what the user finally reads.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace zelto_export {

// A file-system failure: the system's error, or one of the export's own checks with its
// Korean message.
struct IoError {
  std::error_code code;
  std::string message;

  static IoError system(int errnum);
  static IoError own(std::errc code, std::string message);
};

struct ExportError {
  enum class Kind : std::uint8_t {
    unauthorized,  // the token is unusable or refused
    not_found,     // the page or board is missing or not shared
    rate_limited,
    board_limit,  // Miro's plan allows no further board
    bad_target,   // the page address or board id cannot be read
    connection,   // `text`: the transport's failure
    http,         // `status`, `code`, `text` (the service's message)
    file,         // `text`: the I/O message
    cancelled,
  };
  Kind kind = Kind::connection;
  std::string text;
  std::string code;
  std::uint16_t status = 0;

  static ExportError of(Kind kind) { return ExportError{kind, {}, {}, 0}; }
  static ExportError connection(std::string text) {
    return ExportError{Kind::connection, std::move(text), {}, 0};
  }
  static ExportError http(std::uint16_t status, std::string code, std::string message) {
    return ExportError{Kind::http, std::move(message), std::move(code), status};
  }
  static ExportError file(std::string io_message) {
    return ExportError{Kind::file, std::move(io_message), {}, 0};
  }
  static ExportError file(const IoError& e) { return file(e.message); }

  // One file's failure is listed and the send goes on; every other error ends the send.
  bool per_file() const { return kind == Kind::http || kind == Kind::file; }

  // The text the user reads.
  std::string display() const;
};

}  // namespace zelto_export
