#include "zelto_desktop_lib/view/records.hpp"

#include "zelto_desktop_lib/view/intern.hpp"

namespace zelto_desktop_lib::view {

namespace record = zelto_base::record;
using record::def;
using record::Description;
using record::Json;
using record::opt;
using record::req;
using zelto_base::json::Node;

namespace {

std::string_view word_of(Word w) {
  return w.text;
}
std::string text_of(std::string_view w) {
  return std::string(w);
}

const Description<LooseView>& loose_view() {
  static const Description<LooseView> d{
      "LooseView", {req("files", &LooseView::files), req("bytes", &LooseView::bytes)}};
  return d;
}

const Description<FolderView>& folder_view() {
  static const Description<FolderView> d{
      "FolderView",
      {req("path", &FolderView::path), req("name", &FolderView::name),
       req("bytes", &FolderView::bytes), req("total_bytes", &FolderView::total_bytes),
       req("files", &FolderView::files), opt("newest", &FolderView::newest),
       record::via<Word>("state", &FolderView::state, word_of, text_of),
       req("share", &FolderView::share)}};
  return d;
}

const Description<CategoryView>& category_view() {
  static const Description<CategoryView> d{
      "CategoryView",
      {record::via<Word>("id", &CategoryView::id, word_of, text_of),
       req("bytes", &CategoryView::bytes), req("folders", &CategoryView::folders),
       req("confidence", &CategoryView::confidence),
       record::via<Word>("hint", &CategoryView::hint, word_of, text_of),
       req("chips", &CategoryView::chips), req("top", &CategoryView::top),
       opt("loose", &CategoryView::loose)}};
  return d;
}

const Description<ChildView>& child_view() {
  static const Description<ChildView> d{
      "ChildView",
      {req("path", &ChildView::path), req("name", &ChildView::name),
       req("bytes", &ChildView::bytes),
       record::opt_via<Word>("purpose", &ChildView::purpose, word_of, text_of)}};
  return d;
}

const Description<ScanView>& scan_view() {
  static const Description<ScanView> d{
      "ScanView",
      {req("root", &ScanView::root), req("total_bytes", &ScanView::total_bytes),
       req("other_bytes", &ScanView::other_bytes), req("dirs", &ScanView::dirs),
       req("files", &ScanView::files), req("errors", &ScanView::errors),
       req("scanned_at", &ScanView::scanned_at), req("categories", &ScanView::categories),
       req("mixed", &ScanView::mixed), req("children", &ScanView::children),
       req("fast", &ScanView::fast), def("cached", &ScanView::cached, false),
       def("stale", &ScanView::stale, false), def("network", &ScanView::network, false),
       opt("updated_at", &ScanView::updated_at), def("unknown", &ScanView::unknown, false)}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, LooseView& out) {
  return loose_view().read(n, out);
}
record::Result read_record(const Node& n, FolderView& out) {
  return folder_view().read(n, out);
}
record::Result read_record(const Node& n, CategoryView& out) {
  return category_view().read(n, out);
}
record::Result read_record(const Node& n, ChildView& out) {
  return child_view().read(n, out);
}
record::Result read_record(const Node& n, ScanView& out) {
  return scan_view().read(n, out);
}

void to_json(Json& j, const LooseView& v) {
  loose_view().write(j, v);
}
void to_json(Json& j, const FolderView& v) {
  folder_view().write(j, v);
}
void to_json(Json& j, const CategoryView& v) {
  category_view().write(j, v);
}
void to_json(Json& j, const ChildView& v) {
  child_view().write(j, v);
}
void to_json(Json& j, const ScanView& v) {
  scan_view().write(j, v);
}

}  // namespace zelto_desktop_lib::view
