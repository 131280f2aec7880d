#include "zelto_desktop_lib/hold/holding.hpp"

#include <gtest/gtest.h>

namespace {

using zelto_desktop_lib::hold_names;
using zelto_desktop_lib::holding_dirs;
using zelto_scan::volumes::Volume;

TEST(Holding, NamesInCatalogueOrder) {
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
  const auto names = hold_names();
  const auto with_home = holding_dirs(volumes, std::string("/home/ann/"));
  // "/" and "/home" both hold the home folder: its seven places once; the stick's seven.
  ASSERT_EQ(with_home.size(), 14u);
  EXPECT_EQ(with_home[0], "/home/ann/젤토 보관함");
  EXPECT_EQ(with_home[6], "/home/ann/Zelto Ablage");
  EXPECT_EQ(with_home[7], "/media/usb/젤토 보관함");
  EXPECT_EQ(with_home[8], "/media/usb/Zelto Holding");
  const auto without = holding_dirs(volumes, std::nullopt);
  ASSERT_EQ(without.size(), 21u);
  EXPECT_EQ(without[0], "/젤토 보관함");
  EXPECT_EQ(without[7], "/home/젤토 보관함");
  // A home on the stick puts that volume's places in it; "/" keeps its mount path.
  const auto on_stick = holding_dirs(volumes, std::string("/media/usb/me"));
  EXPECT_EQ(on_stick[0], "/media/usb/me/젤토 보관함");
  EXPECT_EQ(on_stick[7], "/home/젤토 보관함");
  EXPECT_EQ(on_stick.size(), 14u);
}

}  // namespace
