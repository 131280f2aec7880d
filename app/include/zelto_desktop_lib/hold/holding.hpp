// The holding folders: the visible folders, named in the user's language, where tidying
// sets things aside instead of deleting them; one place per volume, inside the home folder
// on the volume that holds it, else at the volume's mount point.
#pragma once

#include <zelto_scan/volumes.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib {

// The "hold-folder" text of each interface language, in the catalogue's language order
// (ko, en, ja, zh, es, pt, fr, de). Japanese and Chinese share one name.
std::vector<std::string> hold_names();

// The home folder counts for a volume only when that volume is the one holding it (the
// covering mount with the longest path): a home on its own /home volume is not where the
// holding folder of "/" stands, or holding a copy would mean copying it across volumes.

// The holding folder of `path` for one name: on the volume holding the path, inside home
// when home lies on that volume, else at its mount path; none when no volume holds it.
std::optional<std::string> holding_for(const std::vector<zelto_scan::volumes::Volume>& volumes,
                                       const std::optional<std::string>& home,
                                       std::string_view path, std::string_view name);
// The same for the mounted volumes and $HOME.
std::optional<std::string> holding_for(std::string_view path, std::string_view name);

// Every place where a holding folder may stand, whether it exists or not: per volume, in
// its order, each name joined to the home folder when home lies on that volume, else to
// the mount path; no path twice (compared by components).
std::vector<std::string> holding_dirs(const std::vector<zelto_scan::volumes::Volume>& volumes,
                                      const std::optional<std::string>& home);
// The same for the mounted volumes and $HOME (an empty one counts as unset).
std::vector<std::string> holding_dirs();

}  // namespace zelto_desktop_lib
