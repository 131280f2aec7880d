// File inspection: the facts, the metadata groups, and the grant that comes first.
#include "browse_fixture.hpp"

#include "zelto_desktop_lib/inspect/inspect.hpp"

#include <sys/stat.h>

#include <ctime>

namespace {

using namespace browse_test;
namespace inspect = zelto_desktop_lib::inspect;

// Gives the fixture a name of its own, under which the test framework groups these tests.
class InspectFile : public BrowseFixture {};

TEST_F(InspectFile, FactsOfAPlainFile) {
  write(at("d/notes.txt"), "hello");
  write(at("d/neighbour.jpg"), "x");
  write(at("d/deeper/hidden.jpg"), "x");
  // Taken after the files are written, so their times cannot lie noticeably later; the one second
  // added below absorbs rounding between the clocks.
  const auto before = static_cast<std::uint64_t>(std::time(nullptr));
  auto r = ok("inspect_file", {{"path", at("d/notes.txt")}});
  EXPECT_EQ(r["name"], "notes.txt");
  EXPECT_EQ(r["path"], at("d/notes.txt"));
  EXPECT_EQ(r["kind"], "text");
  EXPECT_EQ(r["bytes"], 5);
  EXPECT_EQ(r["readonly"], false);
  EXPECT_EQ(r["hidden"], false);
  EXPECT_EQ(r["meta"], nlohmann::ordered_json::array());
  EXPECT_TRUE(r["video"].is_null());
  EXPECT_LE(r["modified"].get<std::uint64_t>(), before + 1);
  // Birth time, where the file system records it (statx).
  if (!r["created"].is_null()) {
    EXPECT_LE(r["created"].get<std::uint64_t>(), before + 1);
  }
  std::string order;
  // The JSON type keeps insertion order, so joining the keys checks the order of the fields as
  // well as their presence.
  for (const auto& [k, v] : r.items()) order += k + " ";
  EXPECT_EQ(order, "name path kind bytes created modified readonly hidden meta video ");

  // The folder and its direct entries may be previewed; deeper ones may not.
  EXPECT_TRUE(grants_->allows(at("d/neighbour.jpg")));
  EXPECT_TRUE(grants_->allows(at("d")));
  // Inspecting one file opens its folder one level deep: "d/neighbour.jpg" is allowed,
  // "d/deeper/hidden.jpg" is not.
  EXPECT_FALSE(grants_->allows(at("d/deeper/hidden.jpg")));
}

TEST_F(InspectFile, ReadonlyHiddenAndTheVideoKind) {
  write(at(".hidden"), "x");
  ::chmod(at(".hidden").c_str(), 0444);
  // The extension ".ts" is used for both video streams and TypeScript sources, so the size
  // decides: 1 MiB gives "video", a single byte gives "text".
  write(at("big.ts"), std::string(1 << 20, 'x'));
  write(at("small.ts"), "x");
  // An explicit null offset is accepted just like a missing one.
  auto h = ok("inspect_file", {{"path", at(".hidden")}, {"utcOffset", nullptr}});
  EXPECT_EQ(h["hidden"], true);
  EXPECT_EQ(h["readonly"], true);  // even for its owner
  EXPECT_EQ(ok("inspect_file", {{"path", at("big.ts")}})["kind"], "video");
  EXPECT_EQ(ok("inspect_file", {{"path", at("small.ts")}})["kind"], "text");
}

TEST_F(InspectFile, MissingFilesAndFoldersAreSourceMissing) {
  fs::create_directories(at("dir/sub"));
  write(at("dir/sub/pic.jpg"));
  // An existing folder and a path whose parent is missing give the same error, with the requested
  // path as its detail.
  for (const auto& p : {at("dir/sub"), at("nothing/here.txt")}) {
    Answer a = call("inspect_file", {{"path", p}});
    ASSERT_EQ(a.kind, Answer::Kind::api_error) << p;
    EXPECT_EQ(a.error.code, "issue-source-missing");
    EXPECT_EQ(a.error.detail, p);
  }
  // The folder's parent was granted all the same.
  EXPECT_TRUE(grants_->allows(at("dir/sub")));
  // A fractional offset fails while the arguments are decoded. The missing file "x" is therefore
  // not what gets reported.
  EXPECT_EQ(call("inspect_file", {{"path", at("x")}, {"utcOffset", 1.5}}).kind,
            Answer::Kind::dispatch_failure);
}

TEST_F(InspectFile, MetadataComesFromTheReadersInGroupOrder) {
  write(at("photo.JPG"), "x");
  write(at("song.mp3"), "x");
  write(at("clip.mkv"), "x");
  std::vector<std::int32_t> offsets;
  inspect::Readers readers;
  // Returns the same fields for whatever file is asked about, so differences between the results
  // below come from the groups. It also notes the offset of each call, through a reference to the
  // list above.
  readers.fields = [&](std::string_view, std::int32_t offset) {
    offsets.push_back(offset);
    return std::optional<std::map<std::string, std::string>>(
        {{"lon", "2"}, {"camera", ""}, {"taken", "t"}, {"title", "T"}, {"stray", "s"}});
  };
  readers.probe = [](std::string_view) {
    return std::optional<zelto_base::record::Json>(
        zelto_base::record::Json::object({{"container", "matroska"}}));
  };
  // Has to be registered before the first call, as the command takes its readers from here.
  app_->registry.manage(std::make_shared<inspect::Readers>(readers));

  auto photo = ok("inspect_file", {{"path", at("photo.JPG")}, {"utcOffset", -3600}});
  // The order is that of the group, not of the map. "lat" was not supplied and is left out, the
  // empty "camera" is kept, and "title" and "stray" do not belong to the image group.
  EXPECT_EQ(photo["meta"].dump(), R"([["taken","t"],["camera",""],["lon","2"]])");
  EXPECT_EQ(ok("inspect_file", {{"path", at("song.mp3")}})["meta"].dump(), R"([["title","T"]])");
  auto clip = ok("inspect_file", {{"path", at("clip.mkv")}});
  EXPECT_EQ(clip["meta"].dump(), "[]");
  EXPECT_EQ(clip["video"].dump(), R"({"container":"matroska"})");
  // Two entries for three files: the field reader was not called for the video. The song was asked
  // for without an offset and got 0.
  EXPECT_EQ(offsets, (std::vector<std::int32_t>{-3600, 0}));
}

TEST(InspectGroups, KindThenExtension) {
  auto keys = [](std::string_view kind, std::string_view ext) {
    std::string out;
    for (auto k : inspect::meta_keys(kind, ext)) out += std::string(k) + " ";
    return out;
  };
  EXPECT_EQ(keys("image", "jpg"), "taken camera lat lon ");
  // The kind is looked at first and the extension fills in: "tiff" gets the image group even with
  // the kind "other".
  EXPECT_EQ(keys("other", "tiff"), "taken camera lat lon ");
  EXPECT_EQ(keys("audio", "mp3"), "title artist album albumartist track disc genre year ");
  EXPECT_EQ(keys("other", "docx"), "author created ");
  EXPECT_EQ(keys("other", "dll"), "product company ver ");
  EXPECT_EQ(keys("text", "txt"), "");
  EXPECT_EQ(keys("other", ""), "");
}

TEST(InspectName, LastNormalComponent) {
  EXPECT_EQ(inspect::name_of("/a/b.txt"), "b.txt");
  EXPECT_EQ(inspect::name_of("/a/b/"), "b");
  EXPECT_EQ(inspect::name_of("/"), "");
  // A path ending in ".." has no normal last component, so the name is empty and not "a".
  EXPECT_EQ(inspect::name_of("/a/.."), "");
  // The invalid byte is replaced by U+FFFD, which is EF BF BD in UTF-8, so the name can go into
  // JSON.
  EXPECT_EQ(inspect::name_of("x\xFF"), "x\xEF\xBF\xBD");
}

}  // namespace
