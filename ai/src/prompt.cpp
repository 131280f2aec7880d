/*
 * Puts together the system prompt for a planning model from fixed text blocks. The provider's spec
 * and the tools flag decide which blocks go in: first a long or compact rule set, then the reply
 * contract, then notes on the input and the reply format, and the tool description last. There is
 * no state; the same arguments give the same text.
 */
#include "zelto_ai/prompt.hpp"

#include <string_view>

namespace zelto_ai::prompt {

namespace {

// The backquoted names must match the fields of the input sent along with this prompt, or the
// rules point at nothing. The free-space rule in numbers: moving 100 GB needs 110 GB free on the
// destination.
constexpr std::string_view kFullRules =
    "You organize a user's disk for the Zelto app. You only see folder names, sizes, dates and "
    "content-category labels, never file contents. A folder's category comes from the kinds and "
    "sizes of the files under it (work, game, dev, music, movie, video, photo, cad, utility, "
    "system). Paths may contain the placeholder {USER}; keep it as is.\n\nHow to decide:\n- Do "
    "what the request asks and nothing more. Prefer a few high-impact moves over many small "
    "ones.\n- `src` must be a folder path that appears in the request, copied exactly. `dst` is "
    "the new full path of that folder: an existing destination plus the folder's own name. "
    "Destinations must be on a listed volume.\n- Pick the mode from the purpose: move_and_link "
    "for games, development folders and installed programs (utility), because other programs "
    "remember their paths; copy_verify for photos and documents that cannot be recreated; move "
    "for movies, videos, CAD drawings and installers; link_only when the user wants one tidy "
    "place without moving data. The `recommended_mode` in the request is the app's default for "
    "that purpose.\n- Never place a link on a volume whose `links_supported` is false. Never "
    "fill a volume: leave at least 10% of the moved size free, using `free_bytes`.\n- Use "
    "`last_modified` to judge what is unused. Leave system folders alone.\n- If nothing should "
    "change, return an empty ops array and say why in the summary.\n- Write the summary in the "
    "language given as `reply_language`, in one or two plain sentences.";

// A shorter rule set with a numbered list, a cap of 10 ops and a sample reply. The sample has to
// keep the shape that kReplyContract describes, because both end up in the same prompt.
constexpr std::string_view kCompactRules =
    "You plan disk clean-up for the Zelto app. Output json only.\n\nRules:\n1. Use only folder "
    "paths that appear in the input. Copy them exactly, including {USER}.\n2. dst = destination "
    "folder + \"/\" + the last name of src. dst must start with a volume from the "
    "input.\n3. mode: games, dev, system -> move_and_link. photo, work -> copy_verify. movie, "
    "music -> move. Only links wanted -> link_only.\n4. Do not move a folder to the volume it is "
    "already on.\n5. At most 10 ops. If nothing fits the request, return \"ops\": [].\n6. "
    "summary: one sentence in the reply language.\n\nExample output:\n{\"plan_id\":\"p1\","
    "\"summary\":\"Moved one unused game to the Data disk.\",\"ops\":[{\"op\":\"relocate\","
    "\"mode\":\"move_and_link\",\"src\":\"/home/{USER}/Games/Old Game\",\"dst\":"
    "\"/media/{USER}/Data/Games/Old Game\"}]}";

// The columns are listed in order, so this text must change together with the table. This note and
// the next ones begin with a line break because they are appended directly to a text that ends
// without one.
constexpr std::string_view kTableNote =
    "\nThe folder list is a tab-separated table: purpose, size_gb, idle_days, mode, path. "
    "idle_days is the number of days since the folder was last modified.";

constexpr std::string_view kFenceNote =
    "\nDo not wrap the JSON in a code fence and do not add commentary.";

// Goes with kAtOnceSingle: one permits tool calls, the other rules out a further turn. Swapping
// them would promise the model tools it does not have, or deny it those it does.
constexpr std::string_view kAtOnceTools =
    "\nThe input lists every large folder of the scan at once. Read all of it before choosing, "
    "and call a tool only for something the list does not show.";

constexpr std::string_view kAtOnceSingle =
    "\nThe input lists every large folder of the scan at once. Read all of it before choosing, "
    "and answer in a single reply; there will be no follow-up turn.";

// The limit of 6 rounds is a request to the model; nothing in system_prompt enforces it. The tool
// names have to be the ones really offered.
constexpr std::string_view kToolsText =
    "Tools: you may call read-only tools that look up more of this same scan: find_dirs (filter "
    "folders by purpose, name, size or age), folder_info (one folder's sizes, dates and the "
    "clues behind its purpose), list_children (the known subfolders of a folder) and drives "
    "(volumes with free space and link support). They return only names, sizes and dates, with "
    "the same {USER} placeholder, and never file contents. Call them only when the input above "
    "is not enough, ask for everything you need in as few rounds as possible (at most 6), and "
    "use paths exactly as the tools return them. Your final reply must still be the plan JSON "
    "described above.";

// This is the format that other code parses. refusal::declared reads "declined", and
// presets::picked_preset reads "preset" and "only", so a key, code or word changed here must be
// changed there too. "tidy-loose" has to remain the id of a loose preset in the catalogue,
// otherwise the hand-over is ignored.
constexpr std::string_view kReplyContract =
    "Reply with exactly one JSON object and nothing else: {\"plan_id\": string, \"summary\": "
    "string, \"ops\": [op, ...]}. Each op is either {\"op\":\"relocate\",\"mode\":\"link_only\"|"
    "\"move\"|\"move_and_link\"|\"copy_verify\"|\"copy_verify_and_link\",\"src\":path,\"dst\":"
    "path} or {\"op\":\"rename\",\"src\":path,\"new_name\":string}. When ops is empty because the "
    "request cannot or should not be done, add \"declined\": [code, ...] with any of \"delete\" "
    "(the user asked to delete or empty files; Zelto never deletes), \"system\" (the targets are "
    "operating-system or program-managed files such as system updates, temp or cache folders), "
    "\"not_found\" (nothing in this scan matches the request), \"unsupported\" (any other action "
    "Zelto cannot do). When the request is to tidy the files lying loose directly in scan_root "
    "(summarized under loose_files), do not list them as ops: reply with \"ops\": [] plus "
    "\"preset\": \"tidy-loose\" and \"only\": \"images\" if the request is only about images or "
    "pictures, otherwise \"only\": \"all\". Zelto then files them into a few new folders inside "
    "scan_root by file type and by common name start.";

}  // namespace

std::string system_prompt(ProviderKind kind, bool tools) {
  const ProviderSpec& s = spec(kind);
  // Asking for tools is not enough: without support in the provider's spec the prompt is built as
  // if none were requested.
  const bool with_tools = tools && s.tools();
  std::string out(s.compact_prompt() ? kCompactRules : kFullRules);
  out += "\n\n";
  out += kReplyContract;
  // These two kinds get the at-once note in place of the table note, even if their spec reports
  // table input.
  if (kind == ProviderKind::Kimi || kind == ProviderKind::Gemini) {
    out += with_tools ? kAtOnceTools : kAtOnceSingle;
  } else if (s.table_input()) {
    out += kTableNote;
  }
  // The fence note is left out where the spec reports JSON output, and for Ollama and Gemini
  // whatever their spec says.
  if (kind != ProviderKind::Ollama && kind != ProviderKind::Gemini && !s.json_output()) {
    out += kFenceNote;
  }
  if (with_tools) {
    // Has to come after the contract, since the tool text refers to the plan JSON "described
    // above".
    out += "\n\n";
    out += kToolsText;
  }
  return out;
}

}  // namespace zelto_ai::prompt
