/*
 * Tests the path of a post from the page's JSON to the record that is sent, and the way errors
 * travel back. The first tests decode PostInput and compare either the re-encoded text or the
 * exact refusal message. The next one turns the input into a post, where blank contact rows are
 * dropped, and checks that a contact index in an error is mapped back to the row the user filled
 * in. The last one fixes the code and detail of each listed error and the rules for choosing the
 * base address.
 */
#include "zelto_desktop_lib/share/commands.hpp"
#include "zelto_desktop_lib/share/input.hpp"

#include "record_cases.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using record_cases::Case;
using record_cases::reencode;
using zelto_desktop_lib::share::PostInput;

// The second file has no hash. The same text serves as input and as expected output, so an absent
// hash must stay absent and not come back as null.
const std::string kFolder =
    R"({"name":"Scores","files":[{"path":"a/b.pdf","bytes":3,"hash":"blake3:00"},{"path":"c.txt","bytes":0}],)"
    R"("file_count":2,"total_bytes":3,"truncated":false,"skipped":1})";

TEST(ShareInput, PostInputRoundTripAndDefaults) {
  const std::string empty_rest =
      R"("note":"","tags":"","category":null,"folder":null,"contacts":[]})";
  // The output has a fixed member order whatever the input order, and missing members are written
  // with their defaults. A kind may be a plain string or an object with the variant as key and
  // null as value. A contact without a value gets an empty one.
  const std::vector<Case> cases = {
      {R"({"kind":"offer","nickname":"n","title":"t","note":"x","tags":"a, b","category":"music","folder":)" +
           kFolder + R"(,"contacts":[{"method":"email","value":"a@b"},{"method":"signal"}]})",
       R"({"kind":"offer","nickname":"n","title":"t","note":"x","tags":"a, b","category":"music","folder":)" +
           kFolder +
           R"(,"contacts":[{"method":"email","value":"a@b"},{"method":"signal","value":""}]})"},
      {R"({"title":"t","nickname":"n","kind":"want"})",
       R"({"kind":"want","nickname":"n","title":"t",)" + empty_rest},
      {R"({"kind":{"want":null},"nickname":"n","title":"t"})",
       R"({"kind":"want","nickname":"n","title":"t",)" + empty_rest},
      // The array form: at least three values, the rest take their defaults.
      {R"(["offer","n","t"])", R"({"kind":"offer","nickname":"n","title":"t",)" + empty_rest},
      {R"(["offer","n","t","note","x,y",null,["F",[],0,0,true,0]])",
       R"({"kind":"offer","nickname":"n","title":"t","note":"note","tags":"x,y","category":null,)"
       R"("folder":{"name":"F","files":[],"file_count":0,"total_bytes":0,"truncated":true,"skipped":0},"contacts":[]})"},
      // The method name is checked by the posting command, not here.
      {R"({"kind":"offer","nickname":"n","title":"t","contacts":[{"method":"pigeon","value":"v"}]})",
       R"({"kind":"offer","nickname":"n","title":"t","note":"","tags":"","category":null,"folder":null,)"
       R"("contacts":[{"method":"pigeon","value":"v"}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<PostInput>(c.in), c.out) << c.in;
}

TEST(ShareInput, PostInputRefusals) {
  // The column tells where reading stopped, counted from 1. In the first row, "sell" fills columns
  // 9 to 14, so the error points at its closing quote. A missing field is reported at the closing
  // brace of its object: column 68 is the end of the inner contact, not of the whole text. A value
  // of the wrong type is reported just before it starts, so the array at column 51 gives 50.
  const std::vector<Case> cases = {
      {R"({"kind":"sell","nickname":"n","title":"t"})",
       "unknown variant `sell`, expected `offer` or `want` at line 1 column 14"},
      {R"({"kind":{"sell":null},"nickname":"n","title":"t"})",
       "unknown variant `sell`, expected `offer` or `want` at line 1 column 15"},
      {R"({"kind":"Offer","nickname":"n","title":"t"})",
       "unknown variant `Offer`, expected `offer` or `want` at line 1 column 15"},
      {R"({"kind":"offer","title":"t"})", "missing field `nickname` at line 1 column 28"},
      {R"({"kind":"offer","nickname":"n"})", "missing field `title` at line 1 column 31"},
      {R"({"nickname":"n","title":"t"})", "missing field `kind` at line 1 column 28"},
      {R"(["offer","n"])",
       "invalid length 2, expected struct PostInput with 8 elements at line 1 column 12"},
      {R"({"kind":"offer","nickname":"n","title":"t","contacts":[{"value":"v"}]})",
       "missing field `method` at line 1 column 68"},
      {R"({"kind":"offer","nickname":"n","title":"t","tags":["a"]})",
       "invalid type: sequence, expected a string at line 1 column 50"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<PostInput>(c.in), c.out) << c.in;
}

namespace share = zelto_desktop_lib::share;
namespace err = zelto_share::error;

TEST(ShareInput, ToPostAndRemap) {
  PostInput in;
  in.kind = zelto_share::api::Kind::Want;
  // Tags are split at the ASCII comma, the full-width comma and the ideographic comma, then
  // trimmed, and empty pieces are dropped. "a", "#a" and "A" remain three separate tags at this
  // stage.
  in.tags = "a, #a, A ,,b，c、 d";
  // Rows 0 and 2 have blank values and are dropped, so the post holds two contacts and ContactRows
  // remembers that they came from rows 1 and 3. The spaces around the method name do no harm.
  in.contacts = {{"email", " "}, {" telegram ", " john_doe "}, {"email", ""}, {"signal", "x"}};
  auto made = share::to_post(in, "de");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->first.tags, (std::vector<std::string>{"a", "#a", "A", "b", "c", "d"}));
  ASSERT_EQ(made->first.contacts.size(), 2u);
  EXPECT_EQ(made->first.contacts[0].value, " john_doe ");  // trimmed later, by the checks
  EXPECT_EQ(made->second, (share::ContactRows{1, 3}));
  EXPECT_EQ(made->first.client.os, "linux");
  EXPECT_EQ(made->first.lang, "de");
  // The method name is case-sensitive, so "Email" is refused. The error names row 4 of the form,
  // although only two rows before it were kept.
  in.contacts.push_back({"Email", "a@b.cd"});
  EXPECT_EQ(std::get<err::Invalid>(share::to_post(in, "de").error()).field, "contacts.4");

  // Contact 2 of the post came from row 5 of the form, so "contacts.2" becomes "contacts.5".
  const share::ContactRows rows{0, 3, 5};
  // A field stays unchanged when its index is past the three rows, has trailing characters, is
  // empty, is too large for a number or is missing. A leading plus sign is accepted.
  for (const auto& [in_field, want] : std::vector<std::pair<std::string, std::string>>{
           {"contacts.2", "contacts.5"},
           {"contacts.+2", "contacts.5"},
           {"contacts.7", "contacts.7"},
           {"contacts.2x", "contacts.2x"},
           {"contacts.", "contacts."},
           {"contacts.99999999999999999999999", "contacts.99999999999999999999999"},
           {"contacts", "contacts"},
       }) {
    auto e = share::remap_contact(err::Invalid{in_field, "format"}, rows);
    EXPECT_EQ(std::get<err::Invalid>(e).field, want) << in_field;
  }
  EXPECT_TRUE(std::holds_alternative<err::NotFound>(share::remap_contact(err::NotFound{}, rows)));
}

TEST(ShareInput, ErrorRecordsAndBase) {
  // A wait of 0 seconds and an unknown wait must stay distinguishable: the first gives "0" as
  // detail, the second an empty detail.
  const std::vector<std::pair<zelto_share::ShareError, std::string>> cases = {
      {err::Invalid{"title", "too_long"}, "share-invalid|title:too_long"},
      {err::Network{"no route"}, "share-network|no route"},
      {err::Rejected{500, "http_500", "oops"}, "share-rejected|500 http_500: oops"},
      {err::NotFound{}, "share-not-found|"},
      {err::RateLimited{0}, "share-rate-limited|0"},
      {err::RateLimited{std::nullopt}, "share-rate-limited|"},
      {err::BadResponse{"f: x"}, "share-bad-response|f: x"},
  };
  for (const auto& [e, want] : cases) {
    const auto a = share::share_error(e);
    EXPECT_EQ(std::string(a.code) + "|" + a.detail, want);
  }
  const std::string fallback(share::kDefaultBase);
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> bases = {
      {std::nullopt, fallback},
      {" \t ", fallback},
      {"\xff", fallback},
      {"  https://example.org/api//  ", "https://example.org/api"},
      {"http://127.0.0.1:9/", "http://127.0.0.1:9"},
      {"HTTPS://example.org", std::nullopt},
      {"mock", std::nullopt},
      {"ftp://x", std::nullopt},
  };
  for (const auto& [value, want] : bases) {
    EXPECT_EQ(share::base_url_of(value), want) << value.value_or("unset");
  }
}

}  // namespace
