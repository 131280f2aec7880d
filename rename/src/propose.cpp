/*
 * Works out a new path for each file from a parsed template and the file's fields, without
 * renaming anything. propose_fields first settles the numbering order, then renders each name in
 * that order through render_one, which cuts the text into components and an extension. Files that
 * already have their rendered name claim it first; the others then take the first free candidate,
 * with "_2", "_3" and so on added when needed. The set of claimed name keys and the running
 * counter are shared across the whole batch, so the result for one file depends on the others.
 */
#include "zelto_rename/propose.hpp"

#include "paths.hpp"
#include "render.hpp"
#include "text.hpp"
#include "zelto_rename/format.hpp"
#include "zelto_rename/sanitize.hpp"
#include "zelto_rename/work.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_platform/dirbulk.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace zelto_rename::propose {

namespace {

using template_::DatePattern;
using template_::Part;
using template_::Slot;
using template_::Template;

// Byte budget for one path component, with suffix, dot and extension counted in.
constexpr std::size_t kNameBytes = 255;
// The counter stops at this value instead of wrapping round to 0.
constexpr std::uint32_t kLastNumber = std::numeric_limits<std::uint32_t>::max();
constexpr int kMostSuffix = 9999;

bool ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads a field value as a number: "0012" gives 12 and "+7" gives 7. Text with other characters,
// or a value too large for 32 bits such as "4294967296", gives nullopt and so reserves nothing.
std::optional<std::uint32_t> taken_number(std::string_view v) {
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty() || !text::all_ascii_digits(v)) return std::nullopt;
  std::uint32_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

// The field that orders the files for numbering: the first alternative with a date
// pattern or a date field's name.
std::optional<std::string> sort_key_of(const Template& rule) {
  for (const auto& part : rule.parts) {
    const auto* slot = std::get_if<Slot>(&part);
    if (slot == nullptr) continue;
    for (const auto& piece : slot->pieces) {
      if (std::holds_alternative<DatePattern>(piece.format) || piece.field == "modified" ||
          piece.field == "taken" || piece.field == "date") {
        return piece.field;
      }
    }
  }
  return std::nullopt;
}

// Numbers the files already carry in the alternatives before a final "seq".
std::unordered_set<std::uint32_t> taken_numbers(const Template& rule,
                                                const std::vector<Item>& items) {
  // For "{number|seq:4}" the group is just "number". A lone "{seq:4}" has no earlier alternative,
  // so it adds no name and reserves no number.
  std::vector<std::string> group;
  for (const auto& part : rule.parts) {
    const auto* slot = std::get_if<Slot>(&part);
    if (slot == nullptr || slot->pieces.size() < 2 || slot->pieces.back().field != "seq") continue;
    for (std::size_t i = 0; i + 1 < slot->pieces.size(); ++i) {
      const auto& name = slot->pieces[i].field;
      if (std::find(group.begin(), group.end(), name) == group.end()) group.push_back(name);
    }
  }
  std::unordered_set<std::uint32_t> taken;
  for (const auto& item : items) {
    for (const auto& name : group) {
      if (const auto* v = item.fields.get(name)) {
        if (auto n = taken_number(*v)) taken.insert(*n);
      }
    }
  }
  return taken;
}

bool uses_work_field(const Template& rule) {
  for (const auto& name : rule.fields()) {
    if (work::is_work_field(name)) return true;
  }
  return false;
}

// Looks at literal text only, so it tells whether the template itself spells out folders; a slash
// inside a field's value does not count.
bool literal_has_slash(const Template& rule) {
  for (const auto& part : rule.parts) {
    const auto* lit = std::get_if<std::string>(&part);
    if (lit != nullptr && lit->find('/') != std::string::npos) return true;
  }
  return false;
}

// The outcome of rendering one file: render_one fills exactly one of the two members.
struct Made {
  std::optional<MadeName> name;
  std::optional<Problem> problem;
};

// Fills each slot with its first alternative that yields a value. The flag reports whether the
// counter was really printed, which decides if the caller moves it on.
Made render_one(const Template& rule, const Item& item, std::uint32_t counter, bool& used) {
  used = false;
  if (paths::file_name(item.source).empty()) return {{}, Problem::of(Problem::Kind::no_file_name)};
  render::Renderer r;
  std::optional<Problem> problem;
  render::walk(rule, r, [&](std::size_t i, const Slot& slot, const Part* next) {
    for (const auto& piece : slot.pieces) {
      const bool is_seq = piece.field == "seq";
      std::string seq_text;
      const std::string* raw = nullptr;
      if (is_seq) {
        seq_text = std::to_string(counter);
        raw = &seq_text;
      } else {
        raw = item.fields.get(piece.field);
        // An absent field is no error here; the next alternative gets its turn.
        if (raw == nullptr) continue;
      }
      auto formatted = format_value(piece, *raw);
      // A value that cannot be formatted fails the whole file, even when a later alternative could
      // have filled the slot.
      if (!formatted) {
        problem = Problem::bad(formatted.error().field, formatted.error().value);
        return false;
      }
      if (!*formatted) continue;
      r.value(**formatted);
      used = used || is_seq;
      return true;
    }
    // Tested before the optional check, so a file without an extension is not reported as missing
    // a field when the rule says plain "{ext}".
    if (render::is_ext_slot(&rule.parts[i])) {
      r.no_extension();
    } else if (!slot.optional) {
      problem = Problem::missing(slot.pieces.front().field);
      return false;
    } else {
      r.empty_optional(next);
    }
    return true;
  });
  if (problem) return {{}, std::move(problem)};
  std::optional<std::string> known;
  if (const auto* ext = item.fields.get("ext")) {
    // split_name compares this with the end of the rendered name, so it is cleaned first. An
    // extension with nothing left after cleaning counts as unknown.
    if (auto cleaned = sanitize::clean_value(*ext); !cleaned.empty()) known = std::move(cleaned);
  }
  auto made = split_name(r.text(), known);
  if (!made) return {{}, Problem::of(Problem::Kind::empty_name)};
  return {std::move(made), std::nullopt};
}

std::string joined(const std::vector<std::string>& components) {
  std::string out;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) out += '/';
    out += components[i];
  }
  return out;
}

// lstat does not follow links, so a dangling symlink still occupies its path. A failing call,
// whatever the cause, reads as absent.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Whether the folder holds an entry of exactly this name; a folder that cannot be read
// counts as holding it.
bool folder_holds(std::string_view folder, std::string_view name) {
  // A bare file name has an empty parent, which stands for the current directory.
  auto fd = zelto_platform::open_dir(folder.empty() ? "." : folder, true);
  if (!fd) return true;
  zelto_platform::DirReader reader;
  for (;;) {
    auto batch = reader.next(fd->get());
    if (!batch) return true;
    // An empty batch marks the end of the folder: every entry was compared and none matched.
    if (batch->empty()) return false;
    for (const auto& rec : *batch) {
      if (rec.name == name) return true;
    }
  }
}

// A candidate whose key is not taken yet: free unless something else stands at it.
bool candidate_free(const std::string& candidate, const std::string& source,
                    const std::string& key) {
  if (paths::same(candidate, source) || !exists(candidate)) return true;
  // On a case-insensitive file system, renaming "Photo.jpg" to "photo.jpg" makes exists find the
  // source itself. Equal keys point to that case, and the folder listing then tells it from a
  // second file that really has the new spelling. With different keys, something else holds the
  // path.
  if (key != name_key(source)) return false;
  return !folder_holds(paths::parent(candidate), paths::file_name(candidate));
}

// Returns indexes and leaves the items in place. Lowercased names are built once up front, since
// the sort compares each of them many times.
std::vector<std::size_t> numbering_order(const std::vector<Item>& items,
                                         const std::optional<std::string>& sort_key) {
  std::vector<std::string> names;
  names.reserve(items.size());
  for (const auto& item : items) {
    names.push_back(text::lower(zelto_base::path_text::lossy(paths::file_name(item.source))));
  }
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (sort_key) {
      const auto* va = items[a].fields.get(*sort_key);
      const auto* vb = items[b].fields.get(*sort_key);
      // Files without the sort field go after those that have it. Two present values compare as
      // plain text, byte by byte.
      if ((va == nullptr) != (vb == nullptr)) return va != nullptr;
      if (va != nullptr) {
        if (const int c = va->compare(*vb); c != 0) return c < 0;
      }
    }
    if (const int c = natural_compare(names[a], names[b]); c != 0) return c < 0;
    // natural_compare can call different names equal, such as "a1" and "a01", so the full path
    // settles the order and numbering does not hang on the input order.
    return paths::compare(items[a].source, items[b].source) < 0;
  });
  return order;
}

}  // namespace

// A single component stays in the source's own folder, even when a destination is given. With
// folders in the name, the components are added below the destination, or below the source's
// folder if there is none: {"x", "c.jpg"} with "/out" gives "/out/x/c.jpg".
std::string target_path(std::string_view source, const std::vector<std::string>& components,
                        const std::optional<std::string>& destination) {
  if (components.size() == 1) return paths::join(paths::parent(source), components.front());
  std::string out = destination ? *destination : std::string(paths::parent(source));
  for (const auto& c : components) out = paths::join(out, c);
  return out;
}

// Key for spotting clashes, not a usable path. Case and backslashes are folded, so "A\b" and "a/B"
// share the key "a/b" and cannot both be claimed in one batch.
std::string name_key(std::string_view path) {
  std::string t = zelto_base::path_text::lossy(path);
  std::replace(t.begin(), t.end(), '\\', '/');
  return text::lower(t);
}

// The known extension is tried first because it may contain a dot: "a.tar.gz" with "tar.gz" known
// splits into "a" and "tar.gz". The extension is taken from the name, so its spelling there is
// kept.
std::optional<StemExt> split_ext(std::string_view name, const std::optional<std::string>& known) {
  StemExt out;
  if (known && !known->empty() && known->size() < name.size() &&
      text::ascii_iends_with(name, "." + *known)) {
    out.stem = std::string(name.substr(0, name.size() - known->size() - 1));
    out.ext = std::string(name.substr(name.size() - known->size()));
  } else {
    const auto dot = name.rfind('.');
    const auto ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    // Without a known extension, the text after the last dot must be 1 to 8 ASCII letters or
    // digits and not digits alone. So "Report v1.5" and ".profile" remain whole stems.
    const bool usable = dot != std::string_view::npos && dot > 0 && !ext.empty() &&
                        ext.size() <= 8 && std::all_of(ext.begin(), ext.end(), ascii_alnum) &&
                        !text::all_ascii_digits(ext);
    out.stem = std::string(usable ? name.substr(0, dot) : name);
    if (usable) out.ext = std::string(ext);
  }
  while (!out.stem.empty() && (out.stem.back() == '.' || out.stem.back() == ' ')) {
    out.stem.pop_back();
  }
  // A name such as ".. " has no stem once trimmed; render_one reports the resulting nullopt as an
  // empty name.
  if (out.stem.empty()) return std::nullopt;
  return out;
}

// Only the stem is shortened; suffix and extension are kept whole. With "_2" and "jpg", extra is 2
// + 4 = 6, which leaves 249 bytes for the stem.
std::string fit_name(std::string_view stem, std::string_view suffix,
                     const std::optional<std::string>& ext) {
  const std::size_t extra = suffix.size() + (ext ? ext->size() + 1 : 0);
  // Both sizes are unsigned, so a plain subtraction would wrap to a huge room once extra passes
  // the budget.
  const std::size_t room = extra >= kNameBytes ? 0 : kNameBytes - extra;
  std::string out;
  if (stem.size() > room) {
    // Moves the cut back over UTF-8 continuation bytes, so a multi-byte character is dropped whole
    // rather than split.
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    out = std::string(stem.substr(0, cut));
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  } else {
    out = std::string(stem);
  }
  out += suffix;
  if (ext) {
    out += '.';
    out += *ext;
  }
  return out;
}

std::optional<MadeName> split_name(std::string_view rendered,
                                   const std::optional<std::string>& known) {
  auto pieces = sanitize::split_components(rendered);
  if (pieces.empty()) return std::nullopt;
  // Folder components are only shortened. A dot in them is part of the name, so no extension is
  // split off.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) pieces[i] = fit_name(pieces[i], "", {});
  auto last = split_ext(pieces.back(), known);
  if (!last) return std::nullopt;
  // Has to come before the return below, which moves the extension out.
  pieces.back() = fit_name(last->stem, "", last->ext);
  return MadeName{std::move(pieces), std::move(last->ext)};
}

// Compares runs of digits by value and other characters by code, so "img2" sorts before "img10".
int natural_compare(std::string_view a_text, std::string_view b_text) {
  const auto a = text::chars(a_text);
  const auto b = text::chars(b_text);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (text::is_ascii_digit(a[i]) && text::is_ascii_digit(b[j])) {
      std::size_t ei = i;
      std::size_t ej = j;
      while (ei < a.size() && text::is_ascii_digit(a[ei])) ++ei;
      while (ej < b.size() && text::is_ascii_digit(b[ej])) ++ej;
      std::size_t zi = i;
      std::size_t zj = j;
      while (zi < ei && a[zi] == '0') ++zi;
      while (zj < ej && b[zj] == '0') ++zj;
      // With leading zeros skipped, the run with more digits is the larger number. Nothing is
      // converted to an integer, so runs of any length compare without overflow.
      if (ei - zi != ej - zj) return ei - zi < ej - zj ? -1 : 1;
      for (; zi < ei; ++zi, ++zj) {
        if (a[zi] != b[zj]) return a[zi] < b[zj] ? -1 : 1;
      }
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
  const bool a_done = i == a.size();
  const bool b_done = j == b.size();
  if (a_done && b_done) return 0;
  return a_done ? -1 : 1;
}

// The result keeps the order of the input items; the numbering order only decides who is served
// first.
std::vector<Proposal> propose_fields(std::vector<Item> items, const Template& rule,
                                     const ProposeOptions& options) {
  // Comes before the numbers and the order are worked out, because both are read from the fields
  // that read_back is given to fill.
  if (uses_work_field(rule) && !literal_has_slash(rule)) {
    for (auto& item : items) {
      const auto name = paths::file_name(item.source);
      if (!name.empty() && zelto_base::path_text::is_utf8(name)) {
        read_back(rule, item.fields, name);
      }
    }
  }
  const auto taken = taken_numbers(rule, items);
  const auto order = numbering_order(items, sort_key_of(rule));

  std::vector<Made> made(items.size());
  std::uint32_t counter = options.seq_start;
  for (auto index : order) {
    // Skips numbers that files already carry: with 1 and 2 taken and a start of 1, the first file
    // to print the counter gets 3.
    if (!taken.empty()) {
      while (counter < kLastNumber && taken.contains(counter)) ++counter;
    }
    bool used = false;
    made[index] = render_one(rule, items[index], counter, used);
    // A file that failed, or that used its own number, leaves the counter alone, so no gap appears
    // in the sequence.
    if (made[index].name && used && counter < kLastNumber) ++counter;
  }

  std::vector<Proposal> out(items.size());
  std::vector<bool> done(items.size(), false);
  std::unordered_set<std::string> keys;
  // First pass: files already at their target claim its key before any other file can. If "a.jpg"
  // and "x.jpg" both render to "x.jpg", the second keeps its name and the first becomes "x_2.jpg",
  // whatever their order.
  for (auto index : order) {
    const auto& item = items[index];
    auto& p = out[index];
    p.source = item.source;
    // Until a new place is found the target is the source itself, so a file with a problem stays
    // where it is.
    p.target = item.source;
    if (made[index].problem) {
      p.problem = made[index].problem;
      done[index] = true;
      continue;
    }
    const auto& name = *made[index].name;
    auto target = target_path(item.source, name.components, options.destination);
    if (paths::same(target, item.source)) {
      keys.insert(name_key(target));
      p.new_name = joined(name.components);
      done[index] = true;
    }
  }
  // Per new path, the first number not yet known to be in the key set: many files that
  // render to one name would otherwise test the same taken numbers again and again.
  std::unordered_map<std::string, int> first_open;
  for (auto index : order) {
    if (done[index]) continue;
    const auto& item = items[index];
    const auto& name = *made[index].name;
    auto& p = out[index];
    auto components = name.components;
    // Splitting again lets the number go before the extension, as in "x_2.jpg".
    const auto last = split_ext(components.back(), name.ext);
    const auto base = target_path(item.source, components, options.destination);
    // The value 1 stands for the plain name, so the first suffix tried is "_2".
    int& open = first_open.try_emplace(base, 1).first->second;
    bool placed = false;
    // Stays true while every number tried was rejected by the key set. Keys are never removed, so
    // those numbers can be skipped for later files too. A rejection by the disk depends on the
    // source: "x_2.jpg" is closed to others but open to the file already there. From then on the
    // start must not move.
    bool all_in_set = true;
    for (int n = open; n <= kMostSuffix && !placed; ++n) {
      if (n > 1)
        components.back() = fit_name(last ? last->stem : "", "_" + std::to_string(n),
                                     last ? last->ext : std::nullopt);
      auto candidate = target_path(item.source, components, options.destination);
      auto key = name_key(candidate);
      if (keys.contains(key)) {
        if (all_in_set) open = n + 1;
        continue;
      }
      // Looks at the disk as it is now, so a path held by another file of the batch counts as
      // occupied even if that file is going to move away.
      if (!candidate_free(candidate, item.source, key)) {
        all_in_set = false;
        continue;
      }
      if (all_in_set) open = n + 1;
      keys.insert(std::move(key));
      // A suffix can lead back to the source: "x_2.jpg" rendering to a claimed "x.jpg" may get
      // "x_2.jpg" again, which is no change.
      p.changed = !paths::same(candidate, item.source);
      p.new_name = joined(components);
      p.target = std::move(candidate);
      placed = true;
    }
    if (!placed) p.problem = Problem::of(Problem::Kind::too_many);
  }
  return out;
}

}  // namespace zelto_rename::propose
