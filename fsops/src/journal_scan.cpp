#include "zelto_fsops/journal_scan.hpp"

#include <simdjson.h>

#include <array>
#include <string>

namespace zelto_fsops::journal {

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

// The fast reader takes only lines in the plain form the executor writes and leaves every
// other line (escapes, unknown or repeated members, other number forms, shortcuts) to
// decode_line, so that both agree on which lines are valid.
class FastReader {
 public:
  // The head of a line in the plain form; false when decode_line has to judge it. The
  // parser reads a little past the line's end: `readable` bytes from the line's start may
  // be read, and a line nearer the end of the text than that is copied first.
  bool read(std::string_view line, std::size_t readable, LineHead& out) {
    if (line.find('\\') != std::string_view::npos) return false;
    const char* start = line.data();
    if (readable < line.size() + simdjson::SIMDJSON_PADDING) {
      buffer_.assign(line);
      buffer_.append(simdjson::SIMDJSON_PADDING, '\0');
      start = buffer_.data();
    }
    element doc;
    if (parser_.parse(start, line.size(), false).get(doc) != simdjson::SUCCESS) return false;
    object root;
    if (doc.get_object().get(root) != simdjson::SUCCESS) return false;
    enum : unsigned {
      kPlan = 1,
      kSeq = 2,
      kOp = 4,
      kPhase = 8,
      kHold = 16,
      kMade = 32,
      kCuts = 64,
      kAt = 128
    };
    unsigned seen = 0;
    auto first = [&seen](unsigned bit) {
      if (seen & bit) return false;
      seen |= bit;
      return true;
    };
    for (auto field : root) {
      const std::string_view key = field.key;
      const element value = field.value;
      if (key == "plan_id") {
        if (!first(kPlan) || value.get_string().get(out.plan_id) != simdjson::SUCCESS) return false;
      } else if (key == "seq") {
        if (!first(kSeq) || value.get_uint64().get(out.seq) != simdjson::SUCCESS) return false;
      } else if (key == "op") {
        if (!first(kOp) || !plain_op(value)) return false;
      } else if (key == "phase") {
        std::string_view word;
        if (!first(kPhase) || value.get_string().get(word) != simdjson::SUCCESS) return false;
        if (!phase_of(word, out.phase)) return false;
      } else if (key == "hold") {
        if (!first(kHold) || !value.is_string()) return false;
      } else if (key == "made") {
        if (!first(kMade) || !strings(value)) return false;
      } else if (key == "shortcuts") {
        simdjson::dom::array list;
        if (!first(kCuts) || value.get_array().get(list) != simdjson::SUCCESS || list.size() != 0) {
          return false;
        }
      } else if (key == "at") {
        if (!first(kAt) || value.get_uint64().get(out.at) != simdjson::SUCCESS) return false;
      } else {
        return false;
      }
    }
    constexpr unsigned kRequired = kPlan | kSeq | kOp | kPhase | kAt;
    return (seen & kRequired) == kRequired;
  }

 private:
  static bool phase_of(std::string_view word, Phase& out) {
    for (const auto& v : kPhases) {
      if (v.name == word) {
        out = v.value;
        return true;
      }
    }
    return false;
  }

  static bool strings(const element& value) {
    simdjson::dom::array list;
    if (value.get_array().get(list) != simdjson::SUCCESS) return false;
    for (auto item : list) {
      if (!item.is_string()) return false;
    }
    return true;
  }

  // An operation with exactly the members of its kind, each once.
  static bool plain_op(const element& value) {
    object op;
    if (value.get_object().get(op) != simdjson::SUCCESS) return false;
    constexpr std::array<std::string_view, 7> kKeys{"op",       "mode", "src",   "dst",
                                                    "new_name", "hold", "target"};
    std::array<std::string_view, kKeys.size()> texts{};
    unsigned seen = 0;
    for (auto field : op) {
      std::size_t i = 0;
      while (i < kKeys.size() && kKeys[i] != field.key) ++i;
      if (i == kKeys.size() || (seen & (1u << i))) return false;
      if (field.value.get_string().get(texts[i]) != simdjson::SUCCESS) return false;
      seen |= 1u << i;
    }
    const std::string_view tag = texts[0];
    unsigned wanted = 0;
    if (tag == "relocate") {
      wanted = 0b0001111;
      bool known = false;
      for (const auto& m : kModes) known = known || m.name == texts[1];
      if (!known) return false;
    } else if (tag == "rename") {
      wanted = 0b0010101;
    } else if (tag == "replace_with_link") {
      wanted = 0b1100101;
    } else {
      return false;
    }
    return seen == wanted;
  }

  simdjson::dom::parser parser_;
  std::string buffer_;
};

}  // namespace

void scan_lines(std::string_view text, const LineVisitor& each) {
  FastReader fast;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    LineHead head;
    head.text = line;
    if (fast.read(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line, text.size(),
                  head)) {
      each(head);
    } else if (auto full = decode_line(line)) {
      head.plan_id = full->plan_id;
      head.seq = full->seq;
      head.phase = full->phase;
      head.at = full->at;
      each(head);
    }
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

std::expected<void, Error> scan_journal(const Journal& journal, const LineVisitor& each) {
  // Only the line that a piece ends in the middle of is kept between pieces.
  std::string pending;
  auto read = journal.chunks([&](std::string_view piece) {
    if (!pending.empty()) {
      const std::size_t nl = piece.find('\n');
      pending.append(piece.substr(0, nl));
      if (nl == std::string_view::npos) return;
      scan_lines(pending, each);
      pending.clear();
      piece.remove_prefix(nl + 1);
    }
    const std::size_t last = piece.rfind('\n');
    if (last == std::string_view::npos) {
      pending.assign(piece);
      return;
    }
    scan_lines(piece.substr(0, last), each);
    pending.assign(piece.substr(last + 1));
  });
  if (!read) return std::unexpected(read.error());
  if (!pending.empty()) scan_lines(pending, each);
  return {};
}

}  // namespace zelto_fsops::journal
