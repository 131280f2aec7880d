/*
 * Offers the exchange of shared folder posts to the window as commands: list, get, report, post,
 * delete, and opening a contact link. Arguments are checked first, and calls to the exchange run
 * in a BlockingWork closure that owns a Service and makes a new backend for its call. Posts made
 * here are remembered in the data folder with their delete tokens, which share_delete needs and
 * which are cleared from lists sent to the window. Service errors pass through share_error, which
 * turns them into a message id and a detail text.
 */
#include "zelto_desktop_lib/share/commands.hpp"

#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/share/input.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>
#include <zelto_i18n/locale.hpp>
#include <zelto_share/api.hpp>
#include <zelto_share/contact.hpp>
#include <zelto_share/nickname.hpp>
#include <zelto_share/validate.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace zelto_desktop_lib::share {

namespace api = zelto_share::api;
namespace err = zelto_share::error;
namespace mine = zelto_share::mine;
using zelto_share::ShareError;
using zelto_share::contact::Method;

namespace {

struct MethodInfo {
  Method id;
  std::string_view label;
  std::string_view input_kind;
  std::string_view example;
};

// The array size must match the rows: a larger number would add blank rows holding the enum's zero
// value. A method without a row comes out of method_info as null.
constexpr std::array<MethodInfo, 13> kMethodInfo{{
    {Method::Email, "Email", "email", "name@example.com"},
    {Method::Telegram, "Telegram", "handle", "@username"},
    {Method::KakaoTalk, "KakaoTalk", "handle", "open.kakao.com/o/…"},
    {Method::Line, "LINE", "handle", "LINE ID"},
    {Method::WeChat, "WeChat", "handle", "WeChat ID"},
    {Method::Qq, "QQ", "number", "12345678"},
    {Method::WhatsApp, "WhatsApp", "url", "wa.me/message/…"},
    {Method::Signal, "Signal", "handle", "name.01"},
    {Method::Discord, "Discord", "handle", "username"},
    {Method::GoogleChat, "Google Chat", "email", "name@gmail.com"},
    {Method::Messenger, "Messenger", "url", "m.me/username"},
    {Method::Threema, "Threema", "handle", "ABCD1234"},
    {Method::Matrix, "Matrix", "handle", "@name:matrix.org"},
}};

Json method_info(Method m) {
  for (const auto& info : kMethodInfo) {
    if (info.id != m) continue;
    Json j = Json::object();
    j["id"] = std::string(zelto_share::contact::method_name(m));
    j["label"] = std::string(info.label);
    j["input_kind"] = std::string(info.input_kind);
    j["example"] = std::string(info.example);
    return j;
  }
  return nullptr;
}

// The process id goes into the upper half, so two processes that read the same clock value still
// get different seeds. A clock before the epoch counts as 0.
std::uint64_t nickname_seed() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  const std::uint64_t clock = ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
  return clock ^ (static_cast<std::uint64_t>(::getpid()) << 32);
}

std::string_view locale_code(const std::optional<std::string>& lang) {
  return zelto_i18n::Locale::of_request(lang ? std::optional<std::string_view>(*lang)
                                             : std::nullopt)
      .code();
}

Json my_posts_json(const std::filesystem::path& data_dir) {
  return Json(my_posts(data_dir));
}

// What every blocking body of the exchange starts from.
struct Service {
  // Shared ownership keeps the state alive while a closure that holds this Service waits or runs.
  std::shared_ptr<AppState> state;
  std::unique_ptr<api::Backend> backend() const {
    const auto base = base_url();
    return api::backend(base ? std::optional<std::string_view>(*base) : std::nullopt,
                        state->data_dir(), state->share_mock_lock);
  }
};

std::expected<Service, Failure> service(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  return Service{*state};
}

// Turns a service result into a command reply. A call with no value to give, such as a Result of
// void, answers null, and the constexpr test keeps *r from being converted in that case.
template <class T>
Outcome answer(const zelto_share::Result<T>& r) {
  if (!r) return fail(share_error(r.error()));
  if constexpr (std::is_void_v<T>) {
    return reply(nullptr);
  } else {
    return reply(Json(*r));
  }
}

}  // namespace

// error is taken by value, so the visitor can move the texts out of it. Invalid becomes field and
// code joined by a colon, as in contacts.0:format, and a rate limit carries the retry time, or an
// empty text when none was given.
ApiError share_error(ShareError error) {
  struct Visit {
    ApiError operator()(err::Invalid& e) const { return {"share-invalid", e.field + ":" + e.code}; }
    ApiError operator()(err::Network& e) const { return {"share-network", std::move(e.text)}; }
    ApiError operator()(err::Rejected& e) const {
      return {"share-rejected", std::to_string(e.status) + " " + e.code + ": " + e.message};
    }
    ApiError operator()(err::NotFound&) const { return {"share-not-found", ""}; }
    ApiError operator()(err::RateLimited& e) const {
      return {"share-rate-limited", e.retry_after ? std::to_string(*e.retry_after) : ""};
    }
    ApiError operator()(err::BadResponse& e) const {
      return {"share-bad-response", std::move(e.text)};
    }
  };
  return std::visit(Visit{}, error);
}

// An absent, blank or non-UTF-8 value gives the default base. A value with some other scheme gives
// nullopt instead, which is a different answer: share_meta reports it as mock. The scheme test is
// case-sensitive, and trailing slashes are dropped.
std::optional<std::string> base_url_of(std::optional<std::string_view> value) {
  if (!value || !zelto_base::path_text::is_utf8(*value)) return std::string(kDefaultBase);
  std::string_view v = zelto_base::text::trim_white_space(*value);
  if (v.empty()) return std::string(kDefaultBase);
  if (!v.starts_with("https://") && !v.starts_with("http://")) return std::nullopt;
  while (v.ends_with('/')) v.remove_suffix(1);
  return std::string(v);
}

std::optional<std::string> base_url() {
  const char* value = std::getenv("ZELTO_VESKARO_URL");
  return base_url_of(value ? std::optional<std::string_view>(value) : std::nullopt);
}

// Clears the delete tokens from the loaded copy only; the file keeps them. Use this for anything
// shown, and mine::load where the token itself is needed.
std::vector<mine::MyPost> my_posts(const std::filesystem::path& data_dir) {
  auto posts = mine::load(data_dir);
  for (auto& p : posts) p.delete_token.clear();
  return posts;
}

// Gives a link only when the value was typed as one and is still https after normalizing. A bare
// handle such as @username is refused at the first test, even if normalize could make a link of
// it.
std::optional<std::string> openable_link(std::string_view method, std::string_view value) {
  const auto m = zelto_share::contact::method_named(method);
  if (!m) return std::nullopt;
  // Lower-cased only for this test, so the scheme may be typed in capitals; normalize gets the
  // value as it was entered.
  const auto plain = zelto_base::text::ascii_lower(zelto_base::text::trim_white_space(value));
  if (plain.size() < 8 || !plain.starts_with("https://")) return std::nullopt;
  auto link = zelto_share::contact::normalize(*m, value);
  if (!link || !link->starts_with("https://")) return std::nullopt;
  return std::move(*link);
}

void add_share_commands(CommandTable& table) {
  add_collect_command(table);

  table.add(task_command("share_open_link", [](Args& args) -> Outcome {
    auto method = args.req<std::string>("method");
    if (!method) return std::unexpected(method.error());
    auto value = args.req<std::string>("value");
    if (!value) return std::unexpected(value.error());
    auto opener = args.state<browse::Opener>();
    if (!opener) return std::unexpected(opener.error());
    const auto link = openable_link(*method, *value);
    // Nothing reaches the opener unless openable_link accepted it, so the window can't have other
    // kinds of address opened through this command.
    if (!link) return fail(ApiError{"share-bad-link", ""});
    if (auto opened = (*opener)->open_uri(*link); !opened) {
      return fail(ApiError::generic(opened.error()));
    }
    return reply(nullptr);
  }));

  table.add(task_command("share_meta", [](Args& args) -> Outcome {
    auto lang = args.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    const auto code = locale_code(*lang);
    Json methods = Json::array();
    for (const auto m : zelto_share::contact::recommended(code)) methods.push_back(method_info(m));
    Json j = Json::object();
    j["nickname_suggestion"] = zelto_share::nickname::suggest(code, nickname_seed());
    j["contact_methods"] = std::move(methods);
    // An unset variable still counts as live, because base_url then returns the default.
    j["base"] = base_url() ? "live" : "mock";
    j["my_posts"] = my_posts_json((*state)->data_dir());
    return reply(j);
  }));

  table.add(blocking_command("share_list", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto query = args.req<api::Query>("query");
    if (!query) return std::unexpected(query.error());
    auto s = service(args);
    if (!s) return std::unexpected(s.error());
    // The closure runs after this function has returned and args is gone, so it copies the service
    // and the query.
    return BlockingWork(
        [s = *s, query = *query]() -> Outcome { return answer(s.backend()->list(query)); });
  }));

  table.add(blocking_command("share_get", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto id = args.req<std::string>("id");
    if (!id) return std::unexpected(id.error());
    auto s = service(args);
    if (!s) return std::unexpected(s.error());
    return BlockingWork([s = *s, id = *id]() -> Outcome { return answer(s.backend()->get(id)); });
  }));

  table.add(
      blocking_command("share_report", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto id = args.req<std::string>("id");
        if (!id) return std::unexpected(id.error());
        auto reason = args.req<std::string>("reason");
        if (!reason) return std::unexpected(reason.error());
        auto s = service(args);
        if (!s) return std::unexpected(s.error());
        return BlockingWork([s = *s, id = *id, reason = *reason]() -> Outcome {
          return answer(s.backend()->report(id, reason));
        });
      }));

  // The form is checked before the blocking part, so a bad form never waits for a thread.
  table.add(blocking_command("share_post", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto input = args.req<PostInput>("input");
    if (!input) return std::unexpected(input.error());
    auto lang = args.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    auto s = service(args);
    if (!s) return std::unexpected(s.error());
    // to_post drops blank contact rows and returns the form row of each one kept. An error from
    // here already names the form row, so it needs no remapping.
    auto made = to_post(*input, locale_code(*lang));
    if (!made) return std::unexpected(Failure(share_error(made.error())));
    auto post = zelto_share::validate::normalized(made->first);
    if (!post) {
      // The check counts contacts in the post, not in the form. With the first row blank and the
      // second filled in, contacts.0 has to be reported as contacts.1.
      return std::unexpected(Failure(share_error(remap_contact(post.error(), made->second))));
    }
    return BlockingWork([s = *s, post = std::move(*post)]() -> Outcome {
      auto created = s.backend()->create(post);
      // The post must exist before it can be remembered, as its record is made from the service's
      // answer. The lock is taken only after the call, so a slow network doesn't hold up other
      // users of the file.
      if (!created) return fail(share_error(created.error()));
      bool kept = false;
      {
        std::lock_guard hold(s.state->share_mine_lock);
        kept = mine::remember(s.state->data_dir(), mine::MyPost::from_created(post, *created))
                   .has_value();
      }
      // The post is online even if remembering it failed, so the reply is still a success, and
      // kept false says that no local record was saved.
      return reply(Json(Posted{created->id, created->url, kept}));
    });
  }));

  table.add(
      blocking_command("share_delete", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto id = args.req<std::string>("id");
        if (!id) return std::unexpected(id.error());
        auto s = service(args);
        if (!s) return std::unexpected(s.error());
        return BlockingWork([s = *s, id = *id]() -> Outcome {
          const auto& dir = s.state->data_dir();
          const auto posts = mine::load(dir);
          const auto it = std::find_if(posts.begin(), posts.end(),
                                       [&id](const mine::MyPost& p) { return p.id == id; });
          // Without a local record there is no delete token, so the service is not asked at all.
          if (it == posts.end()) return fail(ApiError{"share-not-mine", id});
          auto removed = s.backend()->remove(id, it->delete_token);
          // A post the service no longer has counts as deleted; otherwise its local record could
          // never be cleared. Other errors return here and keep the record, and with it the token
          // for another try.
          if (!removed && !std::holds_alternative<err::NotFound>(removed.error())) {
            return fail(share_error(removed.error()));
          }
          std::lock_guard hold(s.state->share_mine_lock);
          if (auto r = mine::forget(dir, id); !r)
            return fail(ApiError::io("err-generic", r.error()));
          // Answers with the posts that are left, tokens cleared, so the caller needs no second
          // request.
          return reply(my_posts_json(dir));
        });
      }));

  // A collection that runs now stops at its next check; later ones are not affected.
  table.add(inline_command("share_cancel", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    (*state)->share_turn.fetch_add(1);
    return reply(nullptr);
  }));
}

}  // namespace zelto_desktop_lib::share
