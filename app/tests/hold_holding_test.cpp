/*
 * Pins down the folder paths that held files are moved into. The tests start from the list of
 * localized folder names, go on to the places those names give on a set of volumes, then to the
 * one folder chosen for a given path, and end with the move steps built from that choice. Volumes
 * are made by hand with just a mount path and the home folder is passed as an argument, so the
 * expected strings follow from the inputs written beside them.
 */
#include "zelto_desktop_lib/hold/holding.hpp"

#include "zelto_desktop_lib/dup/hold_targets.hpp"

#include <gtest/gtest.h>

namespace {

using zelto_desktop_lib::hold_names;
using zelto_desktop_lib::holding_dirs;
using zelto_desktop_lib::holding_for;
using zelto_desktop_lib::dup::hold_targets;
using zelto_scan::volumes::Volume;

TEST(Holding, NamesInCatalogueOrder) {
  // Eight entries but seven distinct names: "Zelto 保管" stands twice, and the repeat is kept here.
  // The folder lists below drop it, so a position here is not a position there: "Zelto Ablage" is
  // index 7 in this list and index 6 within a volume's block.
  EXPECT_EQ(hold_names(),
            (std::vector<std::string>{"젤토 보관함", "Zelto Holding", "Zelto 保管", "Zelto 保管",
                                      "Zelto Retención", "Zelto Retenção",
                                      "Zelto Mise à l\u2019écart", "Zelto Ablage"}));
}

TEST(Holding, PlacesPerVolume) {
  std::vector<Volume> volumes(3);
  volumes[0].mount = "/";
  volumes[1].mount = "/home";
  volumes[2].mount = "/media/usb";
  // Home counts only on the volume that holds it: "/home" here, not "/" above it.
  const auto with_home = holding_dirs(volumes, std::string("/home/ann/"));
  // Three volumes times seven distinct names. Volume i fills the indexes 7*i to 7*i+6, so 13 is
  // the last name of "/home" and 15 the second name of "/media/usb".
  ASSERT_EQ(with_home.size(), 21u);
  EXPECT_EQ(with_home[0], "/젤토 보관함");
  EXPECT_EQ(with_home[7], "/home/ann/젤토 보관함");
  EXPECT_EQ(with_home[13], "/home/ann/Zelto Ablage");
  EXPECT_EQ(with_home[15], "/media/usb/Zelto Holding");
  // Without a home, the names lie directly under the mount of each volume.
  const auto without = holding_dirs(volumes, std::nullopt);
  ASSERT_EQ(without.size(), 21u);
  EXPECT_EQ(without[0], "/젤토 보관함");
  EXPECT_EQ(without[7], "/home/젤토 보관함");
  // The deepest mount above this home is "/media/usb", so the third block moves into the home
  // while "/" and "/home" keep their mount roots.
  const auto on_stick = holding_dirs(volumes, std::string("/media/usb/me"));
  EXPECT_EQ(on_stick[0], "/젤토 보관함");
  EXPECT_EQ(on_stick[7], "/home/젤토 보관함");
  EXPECT_EQ(on_stick[14], "/media/usb/me/젤토 보관함");
  // With home on the only volume, its seven names lie in home.
  const auto one = holding_dirs({volumes[0]}, std::string("/home/ann"));
  ASSERT_EQ(one.size(), 7u);
  EXPECT_EQ(one[1], "/home/ann/Zelto Holding");
  EXPECT_EQ(one[6], "/home/ann/Zelto Ablage");
}

TEST(Holding, HoldingFolderOfAPath) {
  std::vector<Volume> volumes(3);
  volumes[0].mount = "/";
  volumes[1].mount = "/home";
  volumes[2].mount = "/media/usb";
  const std::optional<std::string> home = std::string("/home/ann");
  struct Case {
    std::vector<Volume> volumes;
    std::optional<std::string> home;
    const char* path;
    std::optional<std::string> holding;
  };
  // The path picks the volume first, then the home replaces the mount if it lies on that same
  // volume. So "/home/bob/x" goes to the folder in "/home/ann", and a relative path is on no
  // volume and gets no folder.
  const Case cases[] = {
      {{volumes[0]}, home, "/srv/x", "/home/ann/Zelto Holding"},
      {{volumes[0]}, std::nullopt, "/srv/x", "/Zelto Holding"},
      // A duplicate on "/" stays on "/" when home is a volume of its own.
      {volumes, home, "/srv/x", "/Zelto Holding"},
      {volumes, home, "/home/bob/x", "/home/ann/Zelto Holding"},
      {volumes, home, "/media/usb/a/b", "/media/usb/Zelto Holding"},
      {volumes, home, "relative/x", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(holding_for(c.volumes, c.home, c.path, "Zelto Holding"), c.holding) << c.path;
  }
}

TEST(Holding, TargetsPerOriginWithCounters) {
  std::vector<Volume> volumes(2);
  volumes[0].mount = "/";
  volumes[1].mount = "/media/usb";
  const std::optional<std::string> home = std::string("/home/me");
  // Flattens the steps to "source -> destination" strings; std::get throws if a step is something
  // other than a Relocate.
  auto dsts = [&](const std::vector<zelto_fsops::Path>& paths) {
    std::vector<std::string> out;
    for (const auto& op : hold_targets(paths, "duplicates", "b1", "Zelto Holding", volumes, home)) {
      const auto& r = std::get<zelto_fsops::Relocate>(op);
      EXPECT_EQ(r.mode, zelto_fsops::Mode::Move);
      out.push_back(r.src.native() + " -> " + r.dst.native());
    }
    return out;
  };
  // The origin folder becomes one name: "/home/me/a+b" turns into "home_me_a_b", with "+", "&" and
  // "?" replaced and the space kept. Three origins thus share a folder, and their equal file names
  // get " (2)" and " (3)" after the extension. "a b" has its own folder and needs no counter.
  EXPECT_EQ(dsts({"/home/me/a+b/x.jpg", "/home/me/a&b/x.jpg", "/home/me/a b/x.jpg",
                  "/home/me/a?b/x.jpg", "/media/usb/My Photos/x.jpg"}),
            (std::vector<std::string>{
                "/home/me/a+b/x.jpg -> /home/me/Zelto Holding/duplicates/b1/home_me_a_b/x.jpg",
                "/home/me/a&b/x.jpg -> /home/me/Zelto Holding/duplicates/b1/home_me_a_b/x.jpg (2)",
                "/home/me/a b/x.jpg -> /home/me/Zelto Holding/duplicates/b1/home_me_a b/x.jpg",
                "/home/me/a?b/x.jpg -> /home/me/Zelto Holding/duplicates/b1/home_me_a_b/x.jpg (3)",
                "/media/usb/My Photos/x.jpg -> "
                "/media/usb/Zelto Holding/duplicates/b1/media_usb_My Photos/x.jpg"}));
  // Already held, no name, no parent, on no volume: nothing to do.
  EXPECT_TRUE(dsts({"/home/me/Zelto Holding/duplicates/a/b", "/", "/home/..", "x"}).empty());
  // Each call counts afresh.
  EXPECT_EQ(dsts({"/home/me/a&b/x.jpg"}).front(),
            "/home/me/a&b/x.jpg -> /home/me/Zelto Holding/duplicates/b1/home_me_a_b/x.jpg");
}

}  // namespace
