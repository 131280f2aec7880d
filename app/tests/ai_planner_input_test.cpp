// The planner's input in its JSON and table forms.
#include "ai_view_fixture.hpp"

#include "zelto_desktop_lib/ai/planner_input.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelto_desktop_lib::ai_test {
namespace {

using zelto_ai::ProviderKind;

std::vector<zelto_ai::presets::FileFact> loose() {
  return {{"/home/me/IMG_1.jpg", "image", 1000},
          {"/home/me/IMG_2.jpg", "image", 2000},
          {"/home/me/me notes.txt", "text", 10}};
}

TEST(PlannerInput, JsonForm) {
  const auto v = sample_view();
  const auto text = ai::planner_input(v, sample_volumes(), loose(),
                                      {"Move old games", "en", "me", false, ProviderKind::Gemini});
  EXPECT_EQ(
      text,
      R"({"loose_files":{"bytes":3010,"count":3,"types":[)"
      R"({"bytes":3000,"common_name_starts":[["img",2]],"count":2,"type":"images"},)"
      R"({"bytes":10,"common_name_starts":[],"count":1,"type":"documents"}]},)"
      R"("mixed_folders":[{"bytes":900,"files":3,"idle_days":3,"last_modified":"2023-11-11","path":"/home/{USER}/Stuff"}],)"
      R"("purposes":[{"bytes":6000,"folders":[)"
      R"({"bytes":4000,"files":3,"idle_days":400,"last_modified":"2022-10-10","path":"/home/{USER}/Games/Old"},)"
      R"({"bytes":2000,"files":3,"idle_days":0,"last_modified":"2023-11-14","path":"/home/{USER}/Games/New"}],)"
      R"("purpose":"game","recommended_mode":"move_and_link"},)"
      R"({"bytes":3000,"folders":[)"
      R"({"bytes":3000,"files":3,"idle_days":null,"last_modified":null,"path":"/home/{USER}/Music"},)"
      R"({"bytes":3000,"files":3,"idle_days":null,"last_modified":null,"path":"/home/{USER}/Music/"}],)"
      R"("purpose":"music","recommended_mode":"move"}],)"
      R"("reply_language":"en","request":"Move old games","scan_root":"/home/{USER}","today":"2023-11-14",)"
      R"("volumes":[{"filesystem":"ext4","free_bytes":107374182400,"links_supported":true,"mount":"/","total_bytes":536870912000},)"
      R"({"filesystem":"vfat","free_bytes":34359738368,"links_supported":false,"mount":"/media/{USER}/usb","total_bytes":68719476736},)"
      R"({"filesystem":"network","free_bytes":null,"links_supported":true,"mount":"/net/share","total_bytes":null}]})");
}

TEST(PlannerInput, FoldersPerPurposeAndMasking) {
  auto v = sample_view();
  for (int i = 0; i < 30; ++i)
    v.categories[0].top.push_back(folder("/x/g" + std::to_string(i), 10, std::nullopt));
  auto count = [&](ProviderKind kind, bool big) {
    const auto j =
        nlohmann::json::parse(ai::planner_input(v, {}, {}, {"r", "ko", "me", big, kind}));
    return j["purposes"][0]["folders"].size();
  };
  EXPECT_EQ(count(ProviderKind::Anthropic, false), 12U);
  EXPECT_EQ(count(ProviderKind::Anthropic, true), 24U);
  EXPECT_EQ(count(ProviderKind::OpenAiCompatible, false), 8U);
  EXPECT_EQ(count(ProviderKind::Kimi, false), 24U);
  EXPECT_EQ(count(ProviderKind::Gemini, false), 16U);

  // Without a user name nothing is masked; a name inside a longer component stays.
  v = sample_view();
  v.categories[0].top[0].path = "/home/me/meme/me";
  const auto unmasked = nlohmann::json::parse(
      ai::planner_input(v, {}, {}, {"r", "ko", "", false, ProviderKind::Anthropic}));
  EXPECT_EQ(unmasked["scan_root"], "/home/me");
  EXPECT_EQ(unmasked["purposes"][0]["folders"][0]["path"], "/home/me/meme/me");
  const auto masked = nlohmann::json::parse(
      ai::planner_input(v, {}, {}, {"r", "ko", "me", false, ProviderKind::Anthropic}));
  EXPECT_EQ(masked["purposes"][0]["folders"][0]["path"], "/home/{USER}/meme/{USER}");
  EXPECT_FALSE(masked.contains("loose_files"));
}

TEST(PlannerInput, TableForm) {
  const auto text =
      ai::planner_input(sample_view(), sample_volumes(), loose(),
                        {"Move old games", "de", "me", false, ProviderKind::Deepseek});
  EXPECT_EQ(
      text,
      "request: Move old games\nreply_language: de\ntoday: 2023-11-14\nscan_root: /home/{USER}\n\n"
      "volumes (mount, filesystem, free_gb, total_gb, links):\n"
      "/\text4\t100.0\t500.0\tyes\n"
      "/media/{USER}/usb\tvfat\t32.0\t64.0\tno\n"
      "/net/share\tnetwork\t?\t?\tyes\n"
      "\nfolders (purpose, size_gb, idle_days, mode, path):\n"
      "game\t0.0\t400\tmove_and_link\t/home/{USER}/Games/Old\n"
      "game\t0.0\t0\tmove_and_link\t/home/{USER}/Games/New\n"
      "music\t0.0\t?\tmove\t/home/{USER}/Music\n"
      "music\t0.0\t?\tmove\t/home/{USER}/Music/\n"
      "\nloose_files directly in scan_root (type, count, common name starts):\n"
      "images\t2\timg 2\n"
      "documents\t1\t\n");
  EXPECT_EQ(ai::gb_text(1610612736), "1.5");
  EXPECT_EQ(ai::gb_text(0), "0.0");
}

}  // namespace
}  // namespace zelto_desktop_lib::ai_test
