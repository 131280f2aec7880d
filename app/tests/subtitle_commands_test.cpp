// subtitle_pick's request to the dialog and its answer, with a dialog that records.
#include "zelto_desktop_lib/core/commands.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace zelto_desktop_lib;

// Stands in for the file dialog: `pick_file` keeps the arguments of its latest call and returns
// `choice`, which while unset acts like a dialog closed without a pick.
struct RecordingDialogs : shell::Dialogs {
  std::optional<std::string> choice;
  shell::FileFilter filter;
  std::optional<std::string> folder;
  std::optional<std::string> pick_folder() override { return std::nullopt; }
  std::optional<std::string> pick_file(const shell::FileFilter& f,
                                       const std::optional<std::string>& start) override {
    filter = f;
    folder = start;
    return choice;
  }
};

class SubtitlePickCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The explicit type argument registers the fake under the interface, not under its own type.
    app_->registry.manage<shell::Dialogs>(dialogs_);
    dispatcher_ = std::make_unique<Dispatcher>(build_command_table(), app_, runtime_);
  }
  // Turns the callback reply into a return value: the callback fulfils the promise while the test
  // thread waits on its future, so a command that never replied would hang the test.
  Answer pick(const std::string& video) {
    std::promise<Answer> done;
    auto reply = std::make_shared<ReplyChannel>([&](Answer a) { done.set_value(std::move(a)); });
    Json args;
    args["video"] = video;
    args["title"] = "Untertitel";
    dispatcher_->dispatch(
        CommandCall{"subtitle_pick", *zelto_base::json::parse(args.dump()), reply});
    return done.get_future().get();
  }

  std::shared_ptr<AppHandle> app_ = std::make_shared<AppHandle>();
  std::shared_ptr<RecordingDialogs> dialogs_ = std::make_shared<RecordingDialogs>();
  std::shared_ptr<Runtime> runtime_ = std::make_shared<Runtime>(1, 2);
  // Declared last and so destroyed first, before the fixture lets go of the runtime and app it was
  // built from.
  std::unique_ptr<Dispatcher> dispatcher_;
};

TEST_F(SubtitlePickCommand, StartsInTheVideosFolderWithOneFilter) {
  // The start folder is the parent of the video path: "/Movie.mkv" gives "/", while "/" itself
  // names no file and gives none.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/v/films/Movie.mkv", "/v/films"},
      {"/Movie.mkv", "/"},
      {"Movie.mkv", std::nullopt},  // no folder to start in
      {"/", std::nullopt},
  };
  for (const auto& [video, folder] : cases) {
    Answer a = pick(video);
    // `choice` is unset here, and a dialog without a pick is a successful JSON null, not an error.
    EXPECT_EQ(a.text, "null") << video;
    EXPECT_EQ(dialogs_->folder, folder) << video;
  }
  // The recorder holds only the last of the four calls, which is enough because the filter does
  // not depend on the video.
  EXPECT_EQ(dialogs_->filter.label, "Untertitel");
  EXPECT_EQ(dialogs_->filter.extensions,
            (std::vector<std::string>{"srt", "smi", "sami", "vtt", "ass", "ssa"}));
}

TEST_F(SubtitlePickCommand, AnswersTheChosenPathAsText) {
  dialogs_->choice = "/v/films/Movie.ko.srt";
  // The answer text is JSON, so the path comes back with its quotes.
  EXPECT_EQ(pick("/v/films/Movie.mkv").text, R"("/v/films/Movie.ko.srt")");
  // A path that is not UTF-8 has no text that names it.
  dialogs_->choice = "/v/films/\xff.srt";
  Answer a = pick("/v/films/Movie.mkv");
  ASSERT_EQ(a.kind, Answer::Kind::api_error);
  EXPECT_EQ(a.error.code, "err-generic");
  EXPECT_EQ(a.error.detail, "path contains invalid UTF-8 characters");
}

}  // namespace
