#include "zelto_fsops/fs_error.hpp"

#include <zelto_base/path_text.hpp>

#include <cstdio>

namespace zelto_fsops {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t sequence_length(std::string_view s, char32_t& cp) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t n = 0;
  char32_t min = 0;
  if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

std::string hex(unsigned value, const char* format) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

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
  }
  return "SourceMissing";
}

}  // namespace

std::string debug_quoted(std::string_view bytes) {
  std::string out = "\"";
  while (!bytes.empty()) {
    char32_t cp = 0;
    const std::size_t n = sequence_length(bytes, cp);
    if (n == 0) {
      out += hex(static_cast<unsigned char>(bytes[0]), "\\x%02X");
      bytes.remove_prefix(1);
      continue;
    }
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
          out += hex(static_cast<unsigned>(cp), "\\u{%x}");
        } else {
          out.append(bytes.substr(0, n));
        }
    }
    bytes.remove_prefix(n);
  }
  out += '"';
  return out;
}

std::string issue_text(const check::Issue& issue) {
  std::string apps = "[";
  for (std::size_t i = 0; i < issue.apps.size(); ++i) {
    if (i > 0) apps += ", ";
    apps += debug_quoted(issue.apps[i]);
  }
  apps += "]";
  return "Issue { op_index: " + std::to_string(issue.op_index) +
         ", kind: " + std::string(kind_type_name(issue.kind)) +
         ", path: " + debug_quoted(issue.path.native()) + ", apps: " + apps + " }";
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
  return std::visit(Text{}, what);
}

}  // namespace zelto_fsops
