// What a search of the saved node lists finds: folder and file hits by name, and the trees
// that were searched.
#pragma once

#include <zelto_scan/kind.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::cache {

// How a folded name meets the folded query; lower ranks first.
enum class Match : std::uint8_t { exact = 0, prefix = 1, contains = 2 };

std::string_view match_word(Match m);

// The rank of a folded name against a non-empty folded query; none when it does not hold it.
std::optional<Match> rank(std::string_view folded_name, std::string_view folded_query);

// The last component of a path; none for "/" and other paths without a plain name.
std::optional<std::string_view> last_name(std::string_view path);

struct Found {
  std::optional<std::uint64_t> bytes;  // none for a folder known only by name
  std::optional<std::uint64_t> files;
  std::string path;
  std::vector<zelto_scan::kind::KindStat> kinds;  // largest byte total first
  std::uint64_t read_at = 0;
  Match match = Match::exact;
};

struct FoundFile {
  std::string path;
  std::uint64_t read_at = 0;
  zelto_scan::kind::Kind kind = zelto_scan::kind::Kind::other;
  Match match = Match::exact;
};

struct Searched {
  std::string root;
  std::uint64_t read_at = 0;
  std::optional<std::uint64_t> updated_at;
  bool network = false;
  std::uint16_t folder_depth = 0;
};

struct FindResult {
  std::vector<Found> found;
  std::vector<FoundFile> files;
  std::vector<Searched> searched;
  std::uint64_t more = 0;
};

}  // namespace zelto_desktop_lib::cache
