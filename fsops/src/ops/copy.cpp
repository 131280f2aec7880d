#include "common.hpp"

#include <zelto_base/path_parts.hpp>

#include <algorithm>
#include <map>
#include <utility>

namespace zelto_fsops::ops {

using namespace detail;

namespace {

bool copyable(files::Type t) {
  return t == files::Type::file || t == files::Type::folder || t == files::Type::link;
}

Error not_copyable(const Path& p) {
  return Error::other("복사할 수 없는 항목입니다: " + display(p));
}

// Looks through the whole source tree before anything is created: a FIFO would hang the
// copy, and a socket or device cannot be copied at all. Folders that cannot be listed are
// passed over here; the copy itself reports them.
Result refuse_specials(const Path& src) {
  const auto top = files::lstat(src);
  if (!top) return std::unexpected(sys(top.error(), src));
  if (!copyable(top->type)) return std::unexpected(not_copyable(src));
  if (top->type != files::Type::folder) return {};
  std::vector<Path> stack{src};
  zelto_platform::DirReader reader;
  while (!stack.empty()) {
    const Path folder = std::move(stack.back());
    stack.pop_back();
    auto names = files::list(folder, reader);
    if (!names) continue;
    for (const auto& name : *names) {
      const Path child = folder / name;
      const auto m = files::lstat(child);
      if (!m) continue;
      if (!copyable(m->type)) return std::unexpected(not_copyable(child));
      if (m->type == files::Type::folder) stack.push_back(child);
    }
  }
  return {};
}

Result copy_link(const Path& src, const Path& dst) {
  auto text = files::read_link(src);
  if (!text) return std::unexpected(sys(text.error(), src));
  if (auto r = make_parent(dst); !r) return r;
  if (auto r = files::make_symlink(*text, dst); !r) return std::unexpected(sys(r.error(), dst));
  return {};
}

VerifyOutcome verify_pairs(const std::vector<CopyPair>& pairs) {
  for (const auto& pair : pairs) {
    auto a = file_digest(pair.src);
    if (!a) return VerifyOutcome::failed(a.error());
    auto b = file_digest(pair.dst);
    if (!b) return VerifyOutcome::failed(b.error());
    if (*a != *b) return VerifyOutcome::differing(pair.dst);
  }
  return VerifyOutcome::equal();
}

Result sync_one(const Path& p) {
  if (auto r = files::sync_path(p.empty() ? Path(".") : p); !r) {
    return std::unexpected(sys(r.error(), p));
  }
  return {};
}

// Flushes the copies, the folders holding them and the folders above the tree on its
// volume (some may be new) to the device before anything compares or removes: a crash
// after the source is gone must not lose the only copy.
Result sync_copies(const Path& dst, const CopyLog& log) {
  for (const auto& pair : log.files) {
    if (auto r = sync_one(pair.dst); !r) return r;
  }
  for (const auto& folder : log.folders) {
    if (auto r = sync_one(folder.dst); !r) return r;
  }
  std::optional<Path> above = parent_of(dst).value_or(Path("."));
  const auto volume = files::lstat(above->empty() ? Path(".") : *above);
  while (above && volume) {
    const auto m = files::lstat(above->empty() ? Path(".") : *above);
    if (!m || m->dev != volume->dev) break;
    if (auto r = sync_one(*above); !r) return r;
    if (above->empty()) break;
    above = parent_of(*above);
  }
  return {};
}

VerifyOutcome copy_verified_into(const Path& src, const Path& dst, CopyLog& log) {
  if (auto r = copy_tree(src, dst, log); !r) return VerifyOutcome::failed(r.error());
  if (auto r = sync_copies(dst, log); !r) return VerifyOutcome::failed(r.error());
  return verify_pairs(log.files);
}

bool unchanged(const files::Meta& then, const files::Meta& now) {
  return then.type == now.type && then.dev == now.dev && then.ino == now.ino &&
         then.size == now.size && then.mtime == now.mtime;
}

// Removes what a verified cross-volume copy copied, and nothing else: files unchanged since
// their copy and links first, then the folders deepest first, each only once empty.
VerifyOutcome remove_copied(const Path& src, const CopyLog& log) {
  const auto top = files::lstat(src);
  if (!top) return VerifyOutcome::failed(sys(top.error(), src));
  for (const auto* names : {&log.files, &log.linked}) {
    for (const auto& pair : *names) {
      const auto now = files::lstat(pair.src);
      if (!now || !unchanged(pair.source, *now)) return VerifyOutcome::differing(pair.src);
      if (auto r = files::unlink(pair.src); !r) {
        return VerifyOutcome::failed(sys(r.error(), pair.src));
      }
    }
  }
  for (const auto& link : log.links) {
    const auto now = files::lstat(link.src);
    if (!now || now->type != files::Type::link) continue;
    if (auto r = files::unlink(link.src); !r) {
      return VerifyOutcome::failed(sys(r.error(), link.src));
    }
  }
  for (auto it = log.folders.rbegin(); it != log.folders.rend(); ++it) {
    auto r = files::remove_dir(it->src);
    if (!r && r.error() == ENOTEMPTY) {
      return VerifyOutcome::failed(
          Error::other("옮기는 동안 새로 생긴 항목이 있어 남겨 두었습니다: " + display(it->src)));
    }
    if (!r) return VerifyOutcome::failed(sys(r.error(), it->src));
  }
  return VerifyOutcome::equal();
}

// The real folders that hold `p` once resolved, nearest first: its deepest existing
// ancestor (links followed) and every folder above that.
std::vector<files::Meta> resolved_holders(const Path& p) {
  std::optional<Path> at = p;
  while (at && !at->empty() && !files::stat(*at)) at = parent_of(*at);
  std::vector<files::Meta> out;
  if (!at || at->empty()) return out;
  std::error_code ec;
  Path real = std::filesystem::canonical(*at, ec);
  if (ec) return out;
  for (std::optional<Path> up = real; up && !up->empty(); up = parent_of(*up)) {
    if (auto m = files::lstat(*up)) out.push_back(*m);
  }
  return out;
}

// A folder copied into itself would copy its own copy until the volume is full: the
// destination may lie at or below the source neither as written nor once links and mounts
// are resolved.
Result refuse_inside(const Path& src, const Path& dst, const files::Meta& top) {
  const auto written_src = ops::absolute(src);
  const auto written_dst = ops::absolute(dst);
  const bool written_inside =
      written_src && written_dst &&
      zelto_base::path_parts::starts_with(written_dst->lexically_normal().native(),
                                          written_src->lexically_normal().native());
  bool resolved_inside = false;
  if (top.type == files::Type::folder) {
    for (const auto& m : resolved_holders(written_dst ? *written_dst : dst)) {
      if (m.dev == top.dev && m.ino == top.ino) resolved_inside = true;
    }
  }
  if (written_inside || resolved_inside) {
    return std::unexpected(Error::other("대상이 원본 안에 있습니다: " + display(dst)));
  }
  return {};
}

}  // namespace

Result copy_tree(const Path& src, const Path& dst, CopyLog& log) {
  if (auto e = nul_in({&src, &dst})) return std::unexpected(*e);
  if (auto r = refuse_specials(src); !r) return r;
  const auto top = files::lstat(src);
  if (!top) return std::unexpected(sys(top.error(), src));
  if (auto r = refuse_inside(src, dst, *top); !r) return r;
  // Files with other names: the first name copied, by (device, inode), so that the later
  // names become links to its copy as they are in the source.
  std::map<std::pair<std::uint64_t, std::uint64_t>, Path> first_copy;
  struct Item {
    Path src;
    Path dst;
  };
  std::vector<Item> stack{{src, dst}};
  // Folders this copy made, with their sources' metadata: their modes and times are set
  // once everything inside them is copied, so a private folder never arrives open.
  std::vector<std::pair<Path, files::Meta>> made;
  zelto_platform::DirReader reader;
  while (!stack.empty()) {
    const Item item = std::move(stack.back());
    stack.pop_back();
    const auto m = files::lstat(item.src);
    if (!m) return std::unexpected(sys(m.error(), item.src));
    switch (m->type) {
      case files::Type::link:
        if (auto r = copy_link(item.src, item.dst); !r) return r;
        log.links.push_back({item.src, item.dst});
        break;
      case files::Type::folder: {
        if (!files::lstat(item.dst)) made.emplace_back(item.dst, *m);
        if (auto r = make_folders(item.dst); !r) return r;
        auto names = files::list(item.src, reader);
        if (!names) return std::unexpected(sys(names.error(), item.src));
        log.folders.push_back({item.src, item.dst});
        // Reversed onto the stack, so entries are copied in listing order.
        for (auto it = names->rbegin(); it != names->rend(); ++it) {
          stack.push_back({item.src / *it, item.dst / *it});
        }
        break;
      }
      case files::Type::file: {
        if (auto r = make_parent(item.dst); !r) return r;
        const std::pair key{m->dev, m->ino};
        if (m->nlink > 1) {
          if (const auto first = first_copy.find(key); first != first_copy.end()) {
            if (auto r = files::make_hardlink(first->second, item.dst); !r) {
              if (r.error() == EEXIST) {
                return std::unexpected(Error::exists("이미 있습니다: " + display(item.dst)));
              }
              return std::unexpected(sys(r.error(), item.dst));
            }
            log.linked.push_back({item.src, item.dst, *m});
            break;
          }
        }
        files::Side side = files::Side::source;
        auto source = files::copy_regular(item.src, item.dst, &side);
        if (!source) {
          if (source.error() == EEXIST && side == files::Side::copy) {
            return std::unexpected(Error::exists("이미 있습니다: " + display(item.dst)));
          }
          return std::unexpected(
              sys(source.error(), side == files::Side::copy ? item.dst : item.src));
        }
        if (m->nlink > 1) first_copy.emplace(key, item.dst);
        log.files.push_back({item.src, item.dst, *source});
        break;
      }
      default:
        return std::unexpected(not_copyable(item.src));
    }
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    if (auto r = files::set_mode_and_times(it->first, it->second); !r) {
      return std::unexpected(sys(r.error(), it->first));
    }
  }
  return {};
}

std::expected<Digest, Error> file_digest(const Path& p) {
  if (auto e = nul_in({&p})) return std::unexpected(*e);
  auto d = zelto_base::blake3::file_digest(p);
  if (!d) return std::unexpected(sys(d.error().value(), p));
  return *d;
}

VerifyOutcome copy_verified(const Path& src, const Path& dst) {
  CopyLog log;
  return copy_verified_into(src, dst, log);
}

Error verify_error(const VerifyOutcome& outcome) {
  if (outcome.kind == VerifyOutcome::Kind::differs) {
    return Error::other("검증 실패: " + display(outcome.differs));
  }
  return outcome.error;
}

VerifyOutcome move_path(const Path& src, const Path& dst) {
  if (auto e = nul_in({&src, &dst})) return VerifyOutcome::failed(*e);
  if (auto r = make_parent(dst); !r) return VerifyOutcome::failed(r.error());
  auto renamed = rename_checked(src, dst);
  if (renamed) return VerifyOutcome::equal();
  if (renamed.error().kind != ErrorKind::crosses_devices) {
    return VerifyOutcome::failed(renamed.error());
  }
  CopyLog log;
  if (auto v = copy_verified_into(src, dst, log); !v.ok()) return v;
  return remove_copied(src, log);
}

namespace {

using InodeKey = std::pair<std::uint64_t, std::uint64_t>;

// Brings one missing file back: copied to its restore_temp, compared by digest, synced,
// and only then given its name.
Result restore_file(const Path& from, const Path& to) {
  const Path temp = restore_temp(to);
  // One left by a restore that was cut short is a copy of a file that still exists.
  if (const auto stale = files::lstat(temp); stale && stale->type == files::Type::file) {
    if (auto r = files::unlink(temp); !r) return std::unexpected(sys(r.error(), temp));
  }
  files::Side side = files::Side::source;
  auto copied = files::copy_regular(from, temp, &side);
  if (!copied) {
    if (copied.error() == EEXIST && side == files::Side::copy) {
      return std::unexpected(Error::exists("임시 이름이 이미 있습니다: " + display(temp)));
    }
    return std::unexpected(sys(copied.error(), side == files::Side::copy ? temp : from));
  }
  auto a = file_digest(from);
  if (!a) return std::unexpected(a.error());
  auto b = file_digest(temp);
  if (!b) return std::unexpected(b.error());
  if (*a != *b) {
    return std::unexpected(Error::other("되돌린 파일이 사본과 다릅니다: " + display(temp)));
  }
  // On the device before it takes its name, and the name before the caller lets the
  // complete copy go.
  if (auto r = sync_one(temp); !r) return r;
  if (auto r = files::rename_noreplace(temp, to); !r) {
    return std::unexpected(sys(r.error(), to));
  }
  return sync_one(parent_of(to).value_or(Path(".")));
}

// Brings a missing name of a hard-linked file back as another name of `same`, the file at
// the partial side that already stands for it, when that one still holds what `from` holds.
std::expected<bool, Error> relink(const Path& from, const Path& same, const Path& to) {
  auto a = file_digest(from);
  if (!a) return std::unexpected(a.error());
  auto b = file_digest(same);
  if (!b || *a != *b) return false;
  if (auto r = files::make_hardlink(same, to); !r) {
    if (r.error() == EEXIST) return std::unexpected(Error::exists("이미 있습니다: " + display(to)));
    return std::unexpected(sys(r.error(), to));
  }
  if (auto r = sync_one(parent_of(to).value_or(Path("."))); !r) return std::unexpected(r.error());
  return true;
}

}  // namespace

VerifyOutcome move_staged(const Path& src, const Path& dst) {
  if (auto e = nul_in({&src, &dst})) return VerifyOutcome::failed(*e);
  if (auto r = make_parent(dst); !r) return VerifyOutcome::failed(r.error());
  auto renamed = rename_checked(src, dst);
  if (renamed) return VerifyOutcome::equal();
  if (renamed.error().kind != ErrorKind::crosses_devices) {
    return VerifyOutcome::failed(renamed.error());
  }
  // A staging copy left by an earlier attempt is only ever a copy of src, which still exists.
  const Path staging = move_temp(dst);
  if (files::lstat(staging)) {
    if (auto r = remove_tree(staging); !r) return VerifyOutcome::failed(r.error());
  }
  CopyLog log;
  if (auto v = copy_verified_into(src, staging, log); !v.ok()) return v;
  if (auto r = files::rename_noreplace(staging, dst); !r) {
    if (r.error() == EEXIST) {
      return VerifyOutcome::failed(Error::exists("이미 있습니다: " + display(dst)));
    }
    return VerifyOutcome::failed(sys(r.error(), dst));
  }
  if (auto r = sync_one(parent_of(dst).value_or(Path("."))); !r) {
    return VerifyOutcome::failed(r.error());
  }
  return remove_copied(src, log);
}

Result restore_verified(const Path& from, const Path& to) {
  if (auto e = nul_in({&from, &to})) return std::unexpected(*e);
  struct Item {
    Path from;
    Path to;
  };
  std::vector<Item> stack{{from, to}};
  // Folders this restore made, with their originals' metadata: given their modes and
  // times once filled, as a copy does, so a private folder does not come back open.
  std::vector<std::pair<Path, files::Meta>> made;
  // Missing files, brought back once the walk has seen every name of each hard-linked
  // one: a name still in place anywhere in the tree is what the others link to again.
  std::vector<std::pair<Item, files::Meta>> missing;
  std::map<InodeKey, Path> in_place;
  zelto_platform::DirReader reader;
  while (!stack.empty()) {
    const Item item = std::move(stack.back());
    stack.pop_back();
    const auto m = files::lstat(item.from);
    if (!m) return std::unexpected(sys(m.error(), item.from));
    const auto there = files::lstat(item.to);
    if (m->type == files::Type::link) {
      // A move removes the links it copied before their folders: one stopped in between
      // must not come back without them.
      if (!there) {
        if (auto r = copy_link(item.from, item.to); !r) return r;
      }
      continue;
    }
    if (m->type == files::Type::folder) {
      if (!there) {
        if (auto r = files::make_dir(item.to, 0777); !r) {
          return std::unexpected(sys(r.error(), item.to));
        }
        made.emplace_back(item.to, *m);
      } else if (there->type != files::Type::folder) {
        return std::unexpected(Error::other("폴더 자리에 다른 것이 있습니다: " + display(item.to)));
      }
      auto names = files::list(item.from, reader);
      if (!names) return std::unexpected(sys(names.error(), item.from));
      for (auto it = names->rbegin(); it != names->rend(); ++it) {
        // Half-made copies of an earlier restore or move are not part of the tree.
        if (our_temp_name(*it)) continue;
        stack.push_back({item.from / *it, item.to / *it});
      }
      continue;
    }
    if (there) {  // what is already there stays, compared or not
      if (m->nlink > 1 && there->type == files::Type::file) {
        in_place.try_emplace({m->dev, m->ino}, item.to);
      }
      continue;
    }
    missing.push_back({item, *m});
  }
  for (const auto& [item, m] : missing) {
    const InodeKey key{m.dev, m.ino};
    const auto same = m.nlink > 1 ? in_place.find(key) : in_place.end();
    if (same != in_place.end()) {
      auto linked = relink(item.from, same->second, item.to);
      if (!linked) return std::unexpected(linked.error());
      if (*linked) continue;
    }
    if (auto r = restore_file(item.from, item.to); !r) return r;
    if (m.nlink > 1) in_place.try_emplace(key, item.to);
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    if (auto r = files::set_mode_and_times(it->first, it->second); !r) {
      return std::unexpected(sys(r.error(), it->first));
    }
  }
  return {};
}

}  // namespace zelto_fsops::ops
