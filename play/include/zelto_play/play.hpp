// The video player: finds the libmpv media library at run time and plays one video with
// it, optionally with a subtitle file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_play {

// The library's file name, the folder beside the executable that may hold it, and the
// variable that names another copy.
inline constexpr std::string_view kLibraryName = "libmpv.so.2";
inline constexpr std::string_view kLibraryFolder = "mpv";
inline constexpr std::string_view kLibraryVariable = "ZELTO_LIBMPV";

// The only client API major version the player works with.
inline constexpr std::uint64_t kApiMajor = 2;

struct PlayRequest {
  std::string video;  // path of an existing regular file
  std::optional<std::string> subtitle;
  std::optional<std::string> codepage;  // one of accepted_codepages()
};

struct PlayError {
  enum class Kind : std::uint8_t { NoLibrary, LibraryBroken, LibraryVersion, BadRequest, Failed };
  Kind kind = Kind::Failed;
  std::string text;           // LibraryBroken, BadRequest, Failed
  std::uint64_t version = 0;  // LibraryVersion: major * 65536 + minor

  static PlayError no_library() { return {Kind::NoLibrary, {}, 0}; }
  static PlayError broken(std::string t) { return {Kind::LibraryBroken, std::move(t), 0}; }
  static PlayError wrong_version(std::uint64_t v) { return {Kind::LibraryVersion, {}, v}; }
  static PlayError bad_request(std::string t) { return {Kind::BadRequest, std::move(t), 0}; }
  static PlayError failed(std::string t) { return {Kind::Failed, std::move(t), 0}; }

  std::string_view code() const;  // "play-no-library", "play-failed", ...
  std::string display() const;    // the Korean text the helper prints
  int exit_code() const;          // 3, 2 or 4
};

// The accepted subtitle code pages, compared exactly.
bool accepted_codepage(std::string_view codepage);

// The library beside the executable's folder `dir`, in its "mpv" folder, or where
// ZELTO_LIBMPV (an absolute file or folder) points, in that order: the first that is a
// regular file. No system-wide location is searched.
std::optional<std::filesystem::path> find_library(const std::filesystem::path& dir);

// Loads the library and plays the request; returns when the player has shut down or
// failed.
std::expected<void, PlayError> play(const std::filesystem::path& library,
                                    const PlayRequest& request);

}  // namespace zelto_play
