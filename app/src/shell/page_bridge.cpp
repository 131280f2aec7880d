/*
 * Takes calls from the page, judges them and sends the answers and events back as scripts or
 * promise results. on_message either holds a call unanswered, refuses it or gives it to the
 * dispatcher. Answers and events may come from other threads, so both are posted to the main
 * thread before they touch WebKit.
 */
#include "gtk_shell.hpp"
#include "zelto_desktop_lib/shell/bridge.hpp"

namespace zelto_desktop_lib::shell {

namespace {

// How many unanswered calls without the key are held.
constexpr std::size_t kHeldDropped = 64;

}  // namespace

namespace {

// The page's promise, settled on the main thread with the reply text.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

}  // namespace

gboolean MainWindow::on_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer self) {
  auto* w = static_cast<MainWindow*>(self);
  if (!jsc_value_is_string(value)) return TRUE;
  char* text = jsc_value_to_string(value);
  auto envelope = parse_envelope(text != nullptr ? text : "");
  g_free(text);
  if (!envelope) return TRUE;

  // Only the main frame holds the key; it must still show the app's own page.
  const char* shown = webkit_web_view_get_uri(w->view_);
  Verdict verdict =
      judge(*envelope, w->setup_.invocation_key, shown != nullptr ? shown : std::string_view());
  // Commands with this prefix are refused even when the key is right; a call already marked as
  // dropped stays dropped.
  if (verdict == Verdict::dispatch && envelope->cmd.starts_with("plugin:"))
    verdict = Verdict::refuse;
  if (verdict == Verdict::drop) {
    w->dropped_.push_back(webkit_script_message_reply_ref(reply));
    // The reference keeps the promise pending. The 65th held call pushes out the oldest, so the
    // queue cannot grow without limit.
    if (w->dropped_.size() > kHeldDropped) {
      webkit_script_message_reply_unref(w->dropped_.front());
      w->dropped_.pop_front();
    }
    return TRUE;
  }

  // Both objects are needed after this handler returns, so each gets a reference. The posted work
  // below gives them back, which balances only if the channel answers once.
  auto pending = std::make_shared<PendingReply>(
      PendingReply{webkit_script_message_reply_ref(reply),
                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
  std::shared_ptr<MainThread> main = w->setup_.main;
  auto channel = std::make_shared<ReplyChannel>([pending, main](Answer answer) {
    main->post([pending, text = reply_text(answer)] {
      JSCValue* result = jsc_value_new_string(pending->context, text.c_str());
      webkit_script_message_reply_return_value(pending->reply, result);
      g_object_unref(result);
      webkit_script_message_reply_unref(pending->reply);
      g_object_unref(pending->context);
    });
  });
  if (verdict == Verdict::refuse) {
    channel->answer(Answer::refused(not_allowed_text(envelope->cmd)));
    return TRUE;
  }
  w->setup_.dispatcher->dispatch(CommandCall{envelope->cmd, std::move(envelope->args), channel});
  return TRUE;
}

WebViewEvents::WebViewEvents(std::shared_ptr<MainThread> main, WebKitWebView* view)
    : main_(std::move(main)), view_(view) {}

// The script text is built on the calling thread, so payload need not outlive the call. The view
// is held without a reference and must still exist when the posted work runs.
void WebViewEvents::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  main_->post([view = view_, script = event_script(event, payload)] {
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  });
}

}  // namespace zelto_desktop_lib::shell
