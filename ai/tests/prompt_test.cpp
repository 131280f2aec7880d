// Which pieces make up each provider's system prompt.
#include "zelto_ai/prompt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_ai::ProviderKind;

// Plain substring search, so a piece that begins with line breaks also pins the blank line or line
// start before it.
bool has(const std::string& text, const char* piece) {
  return text.find(piece) != std::string::npos;
}

// Each row names a provider, the tools argument passed to system_prompt, and the pieces its text
// must hold. The tools argument is a request, not a promise: Ollama and Qiv get true here and
// still have no tools text.
TEST(SystemPrompt, PiecesPerProvider) {
  struct Case {
    ProviderKind kind;
    bool tools;
    bool compact;
    const char* note;  // the distinctive words of its note, or ""
    bool fence;
    bool tools_text;
  };
  const char* at_once_tools = "call a tool only for something the list does not show";
  const char* at_once_single = "answer in a single reply";
  const char* table = "The folder list is a tab-separated table";
  const std::vector<Case> cases = {
      {ProviderKind::Anthropic, true, false, "", true, true},
      {ProviderKind::Anthropic, false, false, "", true, false},
      {ProviderKind::OpenAiCompatible, true, true, "", true, true},
      {ProviderKind::Ollama, true, true, table, false, false},  // no tools even when asked
      {ProviderKind::Deepseek, true, true, table, false, true},
      {ProviderKind::DeepseekCompatible, false, true, table, false, false},
      {ProviderKind::Kimi, true, false, at_once_tools, false, true},
      {ProviderKind::Kimi, false, false, at_once_single, false, false},
      {ProviderKind::Gemini, true, false, at_once_tools, false, true},
      {ProviderKind::Qiv, true, true, "", true, false},
  };
  // Both openings are tested on each row, against compact and its opposite, so a prompt that
  // starts with neither or with the wrong one fails.
  for (const auto& c : cases) {
    const std::string p = zelto_ai::prompt::system_prompt(c.kind, c.tools);
    SCOPED_TRACE(std::string(zelto_ai::kind_name(c.kind)) + (c.tools ? " tools" : ""));
    EXPECT_EQ(p.starts_with("You plan disk clean-up for the Zelto app. Output json only."),
              c.compact);
    EXPECT_EQ(p.starts_with("You organize a user's disk for the Zelto app."), !c.compact);
    EXPECT_TRUE(has(p, "\n\nReply with exactly one JSON object and nothing else: {\"plan_id\""));
    if (*c.note != '\0') {
      EXPECT_TRUE(has(p, c.note));
    }
    EXPECT_EQ(has(p, "\nDo not wrap the JSON in a code fence"), c.fence);
    EXPECT_EQ(has(p, "\n\nTools: you may call read-only tools"), c.tools_text);
    // The ending depends on the last piece present, so the order of this chain matters: tools
    // text, then fence rule, then note, then the shared base. Kimi with tools has both a note and
    // tools text and must end with the tools sentence; Kimi without tools ends with "there will be
    // no follow-up turn." The note is turned into a std::string so that == compares text, not
    // pointers.
    EXPECT_TRUE(
        p.ends_with(c.tools_text ? "Your final reply must still be the plan JSON described above."
                    : c.fence    ? "do not add commentary."
                    : *c.note ? std::string(c.note) == table ? "since the folder was last modified."
                                                             : "there will be no follow-up turn."
                              : "by common name start."));
  }
}

TEST(SystemPrompt, CompactExampleUsesLinuxPaths) {
  const std::string p = zelto_ai::prompt::system_prompt(ProviderKind::Ollama, false);
  EXPECT_TRUE(has(p, "2. dst = destination folder + \"/\" + the last name of src."));
  EXPECT_TRUE(has(
      p,
      "\"src\":\"/home/{USER}/Games/Old Game\",\"dst\":\"/media/{USER}/Data/Games/Old Game\"}]}"));
  // No drive letter, backslash or Windows name in any provider's prompt.
  for (const auto kind : {ProviderKind::Ollama, ProviderKind::OpenAiCompatible}) {
    // Both tools values are tried, so for OpenAiCompatible the added tools text is searched as
    // well.
    for (const bool big : {false, true}) {
      const std::string q = zelto_ai::prompt::system_prompt(kind, big);
      EXPECT_EQ(q.find('\\'), std::string::npos);
      EXPECT_EQ(q.find("C:"), std::string::npos);
      EXPECT_EQ(q.find("D:"), std::string::npos);
      EXPECT_EQ(q.find("Windows"), std::string::npos);
    }
  }
}

}  // namespace
