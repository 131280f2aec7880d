#include "common.hpp"

#include <algorithm>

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
  if (!top) return std::unexpected(sys(top.error()));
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
  if (!text) return std::unexpected(sys(text.error()));
  if (auto r = make_parent(dst); !r) return r;
  if (auto r = files::make_symlink(*text, dst); !r) return std::unexpected(sys(r.error()));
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
    return std::unexpected(sys(r.error()));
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
  if (!top) return VerifyOutcome::failed(sys(top.error()));
  for (const auto& pair : log.files) {
    const auto now = files::lstat(pair.src);
    if (!now || !unchanged(pair.source, *now)) return VerifyOutcome::differing(pair.src);
    if (auto r = files::unlink(pair.src); !r) return VerifyOutcome::failed(sys(r.error()));
  }
  for (const auto& link : log.links) {
    const auto now = files::lstat(link.src);
    if (!now || now->type != files::Type::link) continue;
    if (auto r = files::unlink(link.src); !r) return VerifyOutcome::failed(sys(r.error()));
  }
  for (auto it = log.folders.rbegin(); it != log.folders.rend(); ++it) {
    auto r = files::remove_dir(it->src);
    if (!r && r.error() == ENOTEMPTY) {
      return VerifyOutcome::failed(
          Error::other("옮기는 동안 새로 생긴 항목이 있어 남겨 두었습니다: " + display(it->src)));
    }
    if (!r) return VerifyOutcome::failed(sys(r.error()));
  }
  return VerifyOutcome::equal();
}

}  // namespace

Result copy_tree(const Path& src, const Path& dst, CopyLog& log) {
  if (auto e = nul_in({&src, &dst})) return std::unexpected(*e);
  if (auto r = refuse_specials(src); !r) return r;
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
    if (!m) return std::unexpected(sys(m.error()));
    switch (m->type) {
      case files::Type::link:
        if (auto r = copy_link(item.src, item.dst); !r) return r;
        log.links.push_back({item.src, item.dst});
        break;
      case files::Type::folder: {
        if (!files::lstat(item.dst)) made.emplace_back(item.dst, *m);
        if (auto r = make_folders(item.dst); !r) return r;
        auto names = files::list(item.src, reader);
        if (!names) return std::unexpected(sys(names.error()));
        log.folders.push_back({item.src, item.dst});
        // Reversed onto the stack, so entries are copied in listing order.
        for (auto it = names->rbegin(); it != names->rend(); ++it) {
          stack.push_back({item.src / *it, item.dst / *it});
        }
        break;
      }
      case files::Type::file: {
        if (auto r = make_parent(item.dst); !r) return r;
        auto source = files::copy_regular(item.src, item.dst);
        if (!source) {
          if (source.error() == EEXIST) {
            return std::unexpected(Error::exists("이미 있습니다: " + display(item.dst)));
          }
          return std::unexpected(sys(source.error()));
        }
        log.files.push_back({item.src, item.dst, *source});
        break;
      }
      default:
        return std::unexpected(not_copyable(item.src));
    }
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    if (auto r = files::set_mode_and_times(it->first, it->second); !r) {
      return std::unexpected(sys(r.error()));
    }
  }
  return {};
}

std::expected<Digest, Error> file_digest(const Path& p) {
  if (auto e = nul_in({&p})) return std::unexpected(*e);
  auto d = zelto_base::blake3::file_digest(p);
  if (!d) return std::unexpected(sys(d.error().value()));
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
    return VerifyOutcome::failed(sys(r.error()));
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
  zelto_platform::DirReader reader;
  while (!stack.empty()) {
    const Item item = std::move(stack.back());
    stack.pop_back();
    const auto m = files::lstat(item.from);
    if (!m) return std::unexpected(sys(m.error()));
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
        if (auto r = files::make_dir(item.to, 0777); !r) return std::unexpected(sys(r.error()));
        made.emplace_back(item.to, *m);
      } else if (there->type != files::Type::folder) {
        return std::unexpected(Error::other("폴더 자리에 다른 것이 있습니다: " + display(item.to)));
      }
      auto names = files::list(item.from, reader);
      if (!names) return std::unexpected(sys(names.error()));
      for (auto it = names->rbegin(); it != names->rend(); ++it) {
        // Half-made copies of an earlier restore or move are not part of the tree.
        if (our_temp_name(*it)) continue;
        stack.push_back({item.from / *it, item.to / *it});
      }
      continue;
    }
    if (there) continue;  // what is already there stays, compared or not
    const Path temp = restore_temp(item.to);
    // One left by a restore that was cut short is a copy of a file that still exists.
    if (const auto stale = files::lstat(temp); stale && stale->type == files::Type::file) {
      if (auto r = files::unlink(temp); !r) return std::unexpected(sys(r.error()));
    }
    auto copied = files::copy_regular(item.from, temp);
    if (!copied) {
      if (copied.error() == EEXIST) {
        return std::unexpected(Error::exists("임시 이름이 이미 있습니다: " + display(temp)));
      }
      return std::unexpected(sys(copied.error()));
    }
    auto a = file_digest(item.from);
    if (!a) return std::unexpected(a.error());
    auto b = file_digest(temp);
    if (!b) return std::unexpected(b.error());
    if (*a != *b) {
      return std::unexpected(Error::other("되돌린 파일이 사본과 다릅니다: " + display(temp)));
    }
    // On the device before it takes its name, and the name before the caller lets the
    // complete copy go.
    if (auto r = sync_one(temp); !r) return r;
    if (auto r = files::rename_noreplace(temp, item.to); !r) {
      return std::unexpected(sys(r.error()));
    }
    if (auto r = sync_one(parent_of(item.to).value_or(Path("."))); !r) return r;
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    if (auto r = files::set_mode_and_times(it->first, it->second); !r) {
      return std::unexpected(sys(r.error()));
    }
  }
  return {};
}

}  // namespace zelto_fsops::ops
