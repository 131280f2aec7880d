#include "catalogue_check.hpp"

#include "zelto_i18n/catalogue.hpp"
#include "zelto_i18n/fluent.hpp"
#include "zelto_i18n/i18n.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zelto_i18n::Locale;
using zelto_i18n::testing::carried_files;
using zelto_i18n::testing::check_catalogue;

namespace {

constexpr int kEn = 1, kJa = 2, kZh = 3, kFr = 6, kDe = 7;

// Removes the line that defines `id` (and nothing else: our messages with more lines keep
// their id line first, so the id disappears either way).
std::string without_id(std::string text, const std::string& id) {
  const auto at = text.find("\n" + id + " =");
  EXPECT_NE(at, std::string::npos) << id;
  const auto end = text.find('\n', at + 1);
  text.erase(at, end - at);
  return text;
}

}  // namespace

TEST(Catalogue, CarriedFilesAgreeOnIdsAndArguments) {
  EXPECT_THAT(check_catalogue(carried_files()), IsEmpty());
}

// The catalogue's 942 ids, "set-about-device" (the About tab's label of the device name,
// which the settings dialog shows and the catalogue lacked), "scan-not-cached" (a map to
// redraw after a change that the cache does not hold), "scan-virtual" and
// "dup-virtual-folder" (a folder of a virtual file system, which no scan or search enters),
// "issue-destination-inside-source" and "issue-outside-folder" (two checks of a plan),
// "share-left-out" (the files a folder collection left out because the exchange refuses
// their names), "mcp-copy-failed" (a copy the clipboard refused), "ai-test-insecure" (a key
// kept from plain http to another computer), "export-board-title" and "export-stopping"
// (the export dialog's Miro board name and its cancel in progress), less "update-none",
// which the interface acts on by its code alone; no other id may be added.
TEST(Catalogue, HoldsItsIdsAndNoOthers) {
  constexpr std::size_t kCatalogueIds = 954;
  const auto ids = zelto_i18n::message_ids(zelto_i18n::catalogue_file(Locale::English));
  EXPECT_NE(std::find(ids.begin(), ids.end(), "set-about-device"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "mcp-copy-failed"), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), "update-none"), ids.end());
  EXPECT_EQ(ids.size(), kCatalogueIds);
}

TEST(Catalogue, TheCheckCatchesAnIdRemovedFromOneLanguage) {
  auto files = carried_files();
  files[kFr] = without_id(files[kFr], "dup-nothing");
  EXPECT_THAT(check_catalogue(files), ElementsAre("fr: missing dup-nothing"));
}

TEST(Catalogue, TheCheckCatchesRenamedArgumentsExtraIdsAndBrokenFiles) {
  auto files = carried_files();
  const auto at = files[kDe].find("\ndup-plan-summary =");
  ASSERT_NE(at, std::string::npos);
  const auto arg = files[kDe].find("{ $count }", at);
  files[kDe].replace(arg, 10, "{ $anzahl }");
  files[kJa] += "only-here = 余分\n";
  files[kZh] += "broken = { $x\n";
  files[kEn] += "tray-quit = Quit twice\n";
  EXPECT_THAT(
      check_catalogue(files),
      ElementsAre(
          "en: 메시지 ID 중복 없음",
          "zh: line " + std::to_string(std::count(files[kZh].begin(), files[kZh].end(), '\n') + 1) +
              " column 1: expected \"}\"",
          "ja: not in English only-here", "de: dup-plan-summary uses [anzahl], English [count]"));
}

TEST(Catalogue, LineRuleForIdsMatchesTheParserOnEveryFile) {
  for (Locale l : Locale::all()) {
    auto res = zelto_i18n::fluent::parse(zelto_i18n::catalogue_file(l));
    ASSERT_TRUE(res) << l.code();
    std::vector<std::string> parsed;
    for (const auto& m : res->messages) parsed.push_back(m.id);
    EXPECT_EQ(zelto_i18n::message_ids(zelto_i18n::catalogue_file(l)), parsed) << l.code();
  }
}

TEST(Catalogue, MessageIdsSkipCommentsTermsAttributesAndContinuations) {
  const std::string text =
      "# a-comment = no\r\n"
      "-brand = Zelto\n"
      "first = One\r\n"
      "    .title = attribute\n"
      "    continued = line\n"
      "tight=no space before the sign\n"
      "  second-indented = no\n"
      "Second_Id   = Two = three\n"
      "9digit = no\n";
  EXPECT_THAT(zelto_i18n::message_ids(text), ElementsAre("first", "Second_Id"));
  EXPECT_THAT(zelto_i18n::message_ids(""), IsEmpty());
}

// Texts that leave the interface (tray, folders on disk, summaries) or that other code
// matches on.
TEST(Catalogue, GivenTextsAreKeptExactly) {
  struct Case {
    Locale locale;
    const char* id;
    const char* text;
  };
  const Case cases[] = {
      {Locale::Korean, "app-title", "젤토"},
      {Locale::English, "app-title", "Zelto"},
      {Locale::Korean, "tray-open", "젤토 열기"},
      {Locale::Korean, "tray-quit", "끝내기"},
      {Locale::Korean, "tray-tip", "젤토 — 예약 정리가 켜져 있습니다"},
      {Locale::German, "tray-open", "Zelto öffnen"},
      {Locale::German, "tray-quit", "Beenden"},
      {Locale::Korean, "hold-folder", "젤토 보관함"},
      {Locale::English, "hold-folder", "Zelto Holding"},
      {Locale::Japanese, "hold-folder", "Zelto 保管"},
      {Locale::Chinese, "hold-folder", "Zelto 保管"},
      {Locale::Spanish, "hold-folder", "Zelto Retención"},
      {Locale::Portuguese, "hold-folder", "Zelto Retenção"},
      {Locale::French, "hold-folder", "Zelto Mise à l’écart"},
      {Locale::German, "hold-folder", "Zelto Ablage"},
      {Locale::English, "tray-open", "Open Zelto"},
      {Locale::English, "tray-quit", "Quit"},
      {Locale::English, "tray-tip", "Zelto — scheduled cleanup is on"},
      {Locale::English, "export-intro", "Folder sent from Zelto"},
      {Locale::English, "dup-plan-summary", "Move {$count} items to the holding folder"},
      {Locale::English, "dup-nothing", "Nothing to move."},
      {Locale::English, "ai-qiv-none",
       "No preset matches that request. Pick one from the presets below."},
      {Locale::English, "ai-no-candidates", "No folders match the conditions."},
      {Locale::English, "ai-preset-summary", "{$preset} — items: {$count}"},
      {Locale::English, "ai-qiv-summary", "{$preset} — picked {$picked} of {$total} candidates."},
      {Locale::English, "preset-idle-games", "Move idle games"},
      {Locale::English, "preset-idle-media", "Move idle films & music"},
      {Locale::English, "preset-idle-dev", "Move idle projects"},
      {Locale::English, "preset-archive-work", "Archive old work"},
      {Locale::English, "preset-protect-photos", "Move photos safely"},
      {Locale::English, "preset-free-space", "Free up space"},
      {Locale::English, "preset-link-library", "Link library"},
      {Locale::English, "preset-tidy-loose", "Tidy loose files"},
      {Locale::English, "tidy-shelf-images", "Images"},
      {Locale::English, "tidy-shelf-videos", "Videos"},
      {Locale::English, "tidy-shelf-music", "Music"},
      {Locale::English, "tidy-shelf-documents", "Documents"},
      {Locale::English, "tidy-shelf-design", "Design"},
      {Locale::English, "tidy-shelf-programs", "Installers"},
      {Locale::English, "tidy-shelf-archives", "Archives"},
      {Locale::English, "tidy-shelf-data", "Data"},
      {Locale::English, "tidy-shelf-other", "Other"},
      {Locale::English, "cat-work", "Work"},
      {Locale::English, "cat-game", "Games"},
      {Locale::English, "cat-dev", "Development"},
      {Locale::English, "cat-music", "Music"},
      {Locale::English, "cat-movie", "Movies"},
      {Locale::English, "cat-video", "Videos"},
      {Locale::English, "cat-photo", "Photos"},
      {Locale::English, "cat-cad", "CAD"},
      {Locale::English, "cat-utility", "Utilities"},
      {Locale::English, "cat-system", "System"},
      {Locale::English, "err-generic", "The task could not be completed."},
      {Locale::English, "rename-missing-field", "No value found for {$field} in the rule."},
      {Locale::English, "rename-bad-value", "Can't read '{$value}' in {$field} as a date."},
      {Locale::English, "rename-ai-no-field",
       "The rule has no field starting with \"ai:\". Example: {date:yyyyMMdd}_{ai:subject}.{ext}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zelto_i18n::I18n(c.locale).t(c.id), c.text) << c.locale.code() << ' ' << c.id;
  }
  for (Locale l : Locale::all()) {
    if (l == Locale::Korean) continue;
    EXPECT_EQ(zelto_i18n::I18n(l).t("app-title"), "Zelto") << l.code();
  }
}

// The interface asks tr_count for exactly these; Korean, Japanese and Chinese have one form.
TEST(Catalogue, OnlyTheCountMessagesChooseAPluralForm) {
  for (Locale l : Locale::all()) {
    auto res = zelto_i18n::fluent::parse(zelto_i18n::catalogue_file(l));
    ASSERT_TRUE(res) << l.code();
    std::vector<std::string> selecting;
    for (const auto& m : res->messages) {
      if (!m.value) continue;
      for (const auto& el : m.value->elements) {
        if (el.expr && el.expr->kind == zelto_i18n::fluent::Expression::Kind::Select) {
          selecting.push_back(m.id);
          break;
        }
      }
    }
    const bool one_form = l == Locale::Korean || l == Locale::Japanese || l == Locale::Chinese;
    if (one_form) {
      EXPECT_THAT(selecting, IsEmpty()) << l.code();
    } else {
      EXPECT_THAT(selecting, ElementsAre("plan-done", "plan-undone", "category-summary"))
          << l.code();
    }
  }
}
