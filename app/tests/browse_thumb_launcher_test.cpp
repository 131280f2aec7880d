// Thumbnails of generated pictures, and Steam launchers on a fake library layout.
#include "browse_fixture.hpp"

#include "zelto_desktop_lib/browse/launcher.hpp"
#include "zelto_desktop_lib/browse/thumb.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

using namespace browse_test;

// A width x height picture saved in `format` ("png" or "jpeg").
void save_picture(const std::string& path, int width, int height, const char* format) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  ASSERT_NE(pb, nullptr);
  gdk_pixbuf_fill(pb, 0x3366ccff);
  ASSERT_TRUE(gdk_pixbuf_save(pb, path.c_str(), format, nullptr, nullptr));
  g_object_unref(pb);
}

// The width and height of PNG bytes.
std::pair<int, int> png_size(const Bytes& png) {
  EXPECT_GE(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader);
  std::pair<int, int> size{-1, -1};
  if (pb != nullptr) size = {gdk_pixbuf_get_width(pb), gdk_pixbuf_get_height(pb)};
  g_object_unref(loader);
  return size;
}

// A black width x height PNG, written without holding its pixels in memory.
std::string black_png(std::uint32_t width, std::uint32_t height) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type_and_data) {
    const auto* p = reinterpret_cast<const Bytef*>(type_and_data.data());
    const auto crc = ::crc32(0, p, static_cast<uInt>(type_and_data.size()));
    return be32(static_cast<std::uint32_t>(type_and_data.size() - 4)) + type_and_data +
           be32(static_cast<std::uint32_t>(crc));
  };
  z_stream z{};
  deflateInit(&z, 1);
  const std::string row(1 + 3 * std::size_t{width}, '\0');
  std::string idat = "IDAT";
  std::vector<unsigned char> out(1 << 16);
  for (std::uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  const std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk(ihdr) + chunk(idat) + chunk("IEND");
}

class ImageThumb : public BrowseFixture {};

TEST_F(ImageThumb, PicturesShrinkToFitAndComeBackAsPng) {
  save_picture(at("wide.jpg"), 400, 100, "jpeg");
  save_picture(at("tall.png"), 50, 200, "png");
  save_picture(at("tiny.png"), 10, 8, "png");
  struct Case {
    std::string name;
    int size;
    std::pair<int, int> want;
  };
  const std::vector<Case> cases = {
      {"wide.jpg", 128, {128, 32}},
      {"tall.png", 64, {16, 64}},
      {"tiny.png", 256, {10, 8}},  // never enlarged
  };
  for (const auto& c : cases) {
    Answer a = call("image_thumb", {{"path", at(c.name)}, {"size", c.size}});
    ASSERT_EQ(a.kind, Answer::Kind::bytes) << c.name << " " << a.rejection().dump();
    EXPECT_EQ(png_size(a.bytes), c.want) << c.name;
  }
}

TEST_F(ImageThumb, AnythingElseIsThumbNone) {
  write(at("not-a-picture.jpg"), "plain text");
  fs::create_directories(at("folder.png"));
  ASSERT_EQ(::mkfifo(at("pipe.png").c_str(), 0644), 0);
  save_picture(at("ok.png"), 4, 4, "png");
  // Too many pixels to decode for a preview: refused from the header alone.
  write(at("huge.png"), black_png(9000, 8000));
  const std::vector<std::pair<std::string, int>> cases = {
      {at("huge.png"), 64},   {at("missing.png"), 64}, {at("not-a-picture.jpg"), 64},
      {at("folder.png"), 64}, {at("pipe.png"), 64},    {at("ok.png"), 0},
  };
  for (const auto& [path, size] : cases) {
    Answer a = call("image_thumb", {{"path", path}, {"size", size}});
    ASSERT_EQ(a.kind, Answer::Kind::api_error) << path;
    EXPECT_EQ(a.error.code, "thumb-none");
    EXPECT_EQ(a.error.detail, "");
  }
  for (const auto& bad : {nlohmann::ordered_json(-1), nlohmann::ordered_json(1.5),
                          nlohmann::ordered_json(4294967296ull)}) {
    EXPECT_EQ(call("image_thumb", {{"path", at("ok.png")}, {"size", bad}}).kind,
              Answer::Kind::dispatch_failure)
        << bad.dump();
  }
}

// A library at lib/ with steamapps/common/<games> and their manifests.
class SteamLibrary : public BrowseFixture {
 protected:
  void manifest(const std::string& file, const std::string& body) {
    write(at("lib/steamapps/" + file), body);
  }
};

TEST_F(SteamLibrary, ManifestsNameTheGames) {
  fs::create_directories(at("lib/steamapps/common/Half Game"));
  fs::create_directories(at("lib/steamapps/Common/Other"));
  fs::create_directories(at("lib/steamapps/common/Nameless"));
  fs::create_directories(at("lib/steamapps/common/BadId"));
  fs::create_directories(at("lib/steamapps/common/Plain"));
  manifest("appmanifest_10.acf",
           "\"AppState\"\n{\n\t\"appid\"\t\t\"10\"\n\t\"name\"\t\t\"Half Game: Deluxe\"\n"
           "\t\"installdir\"\t\t\"half game\"\n}\n");
  manifest("appmanifest_20.acf", "\"AppState\" { \"appid\" \"20\" \"installdir\" \"Other\" }");
  manifest("appmanifest_30.acf", "\"appid\" \"30\"\n\"installdir\" \"Nameless\"\n");
  manifest("appmanifest_40.acf", "\"appid\" \"4x0\"\n\"installdir\" \"BadId\"\n");
  manifest("appmanifest_50.acf", std::string("\"installdir\" \"Plain\" \xFF"));  // not UTF-8
  ASSERT_EQ(::mkfifo(at("lib/steamapps/appmanifest_60.acf").c_str(), 0644), 0);

  auto half = ok("game_launcher", {{"path", at("lib/steamapps/common/Half Game")}});
  EXPECT_EQ(half.dump(),
            R"({"kind":"steam","label":"Half Game: Deluxe","target":"steam://rungameid/10"})");
  EXPECT_EQ(ok("game_launcher", {{"path", at("lib/steamapps/Common/Other/")}})["target"],
            "steam://rungameid/20");
  EXPECT_EQ(ok("game_launcher", {{"path", at("lib/steamapps/common/Nameless")}})["label"],
            "Nameless");
  EXPECT_TRUE(ok("game_launcher", {{"path", at("lib/steamapps/common/BadId")}}).is_null());
  EXPECT_TRUE(ok("game_launcher", {{"path", at("lib/steamapps/common/Plain")}}).is_null());
  EXPECT_TRUE(ok("game_launcher", {{"path", at("lib/steamapps")}}).is_null());

  EXPECT_TRUE(ok("launch_game", {{"path", at("lib/steamapps/common/Half Game")}}).is_null());
  EXPECT_EQ(opener_->opened, (std::vector<std::string>{"steam://rungameid/10"}));
}

TEST_F(SteamLibrary, NoLauncherAndOpenerFailure) {
  fs::create_directories(at("games/Foo.app"));  // bundles have no meaning here
  Answer none = call("launch_game", {{"path", at("games")}});
  ASSERT_EQ(none.kind, Answer::Kind::api_error);
  EXPECT_EQ(none.error.code, "game-no-launcher");
  EXPECT_EQ(none.error.detail, "");
  EXPECT_TRUE(ok("game_launcher", {{"path", at("games")}}).is_null());

  fs::create_directories(at("lib/steamapps/common/G"));
  manifest("appmanifest_7.acf", "\"appid\" \"7\" \"installdir\" \"g\"");
  opener_->fail_with = "no steam handler";
  Answer failed = call("launch_game", {{"path", at("lib/steamapps/common/G")}});
  ASSERT_EQ(failed.kind, Answer::Kind::api_error);
  EXPECT_EQ(failed.error.code, "err-generic");
  EXPECT_EQ(failed.error.detail, "no steam handler");
}

TEST(ManifestValue, FirstQuotedTextAfterTheKey) {
  using zelto_desktop_lib::browse::manifest_value;
  EXPECT_EQ(manifest_value(R"("appid" "5")", "appid"), "5");
  EXPECT_EQ(manifest_value(R"("appid" )", "appid"), std::nullopt);
  EXPECT_EQ(manifest_value(R"("appid" "unterminated)", "appid"), std::nullopt);
  EXPECT_EQ(manifest_value(R"("name" "x")", "appid"), std::nullopt);
  EXPECT_EQ(manifest_value(R"("a" { "b" "1" } "b" "2")", "a"), "b");  // nesting ignored
}

}  // namespace
