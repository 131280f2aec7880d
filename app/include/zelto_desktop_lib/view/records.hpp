// The records through which the map of a scanned folder is drawn, and in which the scan
// cache keeps it.
#pragma once

#include <zelto_base/record.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::view {

// Members named by a std::string_view hold one of the words of view::intern.

struct LooseView {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

struct FolderView {
  std::string path;
  std::string name;
  std::uint64_t bytes = 0;
  std::uint64_t total_bytes = 0;
  std::uint64_t files = 0;
  std::optional<std::uint64_t> newest;
  std::string_view state;  // "confirmed", "candidate", "mixed", "unclassified"
  float share = 0;
};

struct CategoryView {
  std::string_view id;
  std::uint64_t bytes = 0;
  std::uint64_t folders = 0;
  float confidence = 0;
  std::string_view hint;  // the relocation mode suggested for the category
  std::vector<std::string> chips;
  std::vector<FolderView> top;
  std::optional<LooseView> loose;
};

struct ChildView {
  std::string path;
  std::string name;
  std::uint64_t bytes = 0;
  std::optional<std::string_view> purpose;  // none is drawn as "other"
};

struct ScanView {
  std::string root;
  std::uint64_t total_bytes = 0;
  std::uint64_t other_bytes = 0;
  std::uint64_t dirs = 0;
  std::uint64_t files = 0;
  std::uint64_t errors = 0;
  std::uint64_t scanned_at = 0;
  std::vector<CategoryView> categories;
  std::vector<FolderView> mixed;
  std::vector<ChildView> children;
  bool fast = false;
  bool cached = false;
  bool stale = false;
  bool network = false;
  std::optional<std::uint64_t> updated_at;
  bool unknown = false;
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, LooseView& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, FolderView& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, CategoryView& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, ChildView& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, ScanView& out);

void to_json(zelto_base::record::Json& j, const LooseView& v);
void to_json(zelto_base::record::Json& j, const FolderView& v);
void to_json(zelto_base::record::Json& j, const CategoryView& v);
void to_json(zelto_base::record::Json& j, const ChildView& v);
void to_json(zelto_base::record::Json& j, const ScanView& v);

}  // namespace zelto_desktop_lib::view
