/*
 * Writes filesystem errors as text for people. `FsError::text` picks the wording by the kind of
 * error held, and a blocked plan lists its issues through `issue_text`, which spells kinds by
 * their type names and not by the names used in the JSON.
 */
#include "zelto_fsops/fs_error.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

namespace zelto_fsops {

namespace {

// The kind as its type name, as the Blocked text writes it.
std::string_view kind_type_name(check::IssueKind k) {
  using K = check::IssueKind;
  switch (k) {
    case K::SourceMissing:
      return "SourceMissing";
    case K::DestinationExists:
      return "DestinationExists";
    case K::ProtectedPath:
      return "ProtectedPath";
    case K::CloudSynced:
      return "CloudSynced";
    case K::InvalidName:
      return "InvalidName";
    case K::InsufficientSpace:
      return "InsufficientSpace";
    case K::LinksUnsupported:
      return "LinksUnsupported";
    case K::InUse:
      return "InUse";
    case K::LinkToNetwork:
      return "LinkToNetwork";
    case K::DestinationInsideSource:
      return "DestinationInsideSource";
    case K::OutsideFolder:
      return "OutsideFolder";
  }
  // Reached only by a value outside the listed kinds; the function must still return something.
  return "SourceMissing";
}

}  // namespace

// Step 2 with a name problem and no apps reads as Issue { op_index: 2, kind: InvalidName, path:
// ..., apps: [] }, with the path quoted.
std::string issue_text(const check::Issue& issue) {
  std::string apps = "[";
  for (std::size_t i = 0; i < issue.apps.size(); ++i) {
    if (i > 0) apps += ", ";
    apps += zelto_base::text::debug_quoted(issue.apps[i]);
  }
  apps += "]";
  return "Issue { op_index: " + std::to_string(issue.op_index) +
         ", kind: " + std::string(kind_type_name(issue.kind)) +
         ", path: " + zelto_base::text::debug_quoted(issue.path.native()) + ", apps: " + apps +
         " }";
}

std::string FsError::text() const {
  struct Text {
    std::string operator()(const Blocked& b) const {
      std::string list = "[";
      for (std::size_t i = 0; i < b.issues.size(); ++i) {
        if (i > 0) list += ", ";
        list += issue_text(b.issues[i]);
      }
      return "실행 전 점검에서 막혔습니다: " + list + "]";
    }
    std::string operator()(const OpFailed& f) const {
      // The index is printed as it was given, and a run counts from 0, so its first step shows as
      // 0.
      return "작업 " + std::to_string(f.index) + " 실행 중 오류: " + f.error.message;
    }
    std::string operator()(const CopyDiffers& d) const {
      return "복사본이 원본과 다릅니다: " + zelto_base::path_text::lossy(d.path.native());
    }
    std::string operator()(const NothingToUndo& n) const {
      return "되돌릴 작업이 없습니다: " + n.plan_id;
    }
    std::string operator()(const Journal& j) const { return "저널 오류: " + j.error.message; }
  };
  // `std::visit` needs a matching overload for each alternative of `what`, so a new kind of error
  // does not compile until it has its text here.
  return std::visit(Text{}, what);
}

}  // namespace zelto_fsops
