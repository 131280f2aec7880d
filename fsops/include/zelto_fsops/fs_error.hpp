// The engine's errors, as running, undoing and recovering plans report them. Their texts
// are Korean in every interface language; the command layer carries them unchanged.
#pragma once

#include "zelto_fsops/check/issue.hpp"
#include "zelto_fsops/error.hpp"
#include "zelto_fsops/path_json.hpp"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zelto_fsops {

struct FsError {
  // The pre-flight check found issues; nothing was touched or journaled.
  struct Blocked {
    std::vector<check::Issue> issues;
  };
  // A step's file work (or an undo's reversal) failed; `index` is the step's seq.
  struct OpFailed {
    std::uint64_t index = 0;
    Error error;
  };
  // A verified copy is not its original.
  struct CopyDiffers {
    Path path;
  };
  // No step of the plan can be undone.
  struct NothingToUndo {
    std::string plan_id;
  };
  // The journal could not be read or written.
  struct Journal {
    Error error;
  };

  std::variant<Blocked, OpFailed, CopyDiffers, NothingToUndo, Journal> what;

  // "실행 전 점검에서 막혔습니다: [Issue { op_index: 0, kind: SourceMissing, … }]",
  // "작업 {} 실행 중 오류: {}", "복사본이 원본과 다릅니다: {}", "되돌릴 작업이 없습니다: {}",
  // "저널 오류: {}".
  std::string text() const;

  template <class T>
  const T* as() const {
    return std::get_if<T>(&what);
  }
};

// An issue as the Blocked text lists it:
// Issue { op_index: 2, kind: SourceMissing, path: "/a/b", apps: ["Word"] }.
std::string issue_text(const check::Issue& issue);

}  // namespace zelto_fsops
