// The planner's system prompt, assembled per provider from fixed texts: the rules, the
// reply contract, and the notes on the input's form, code fences and tools.
#pragma once

#include "zelto_ai/provider.hpp"

#include <string>

namespace zelto_ai::prompt {

// `tools` asks for the variant that offers the read-only tools; it only takes effect for
// kinds that use tools.
std::string system_prompt(ProviderKind kind, bool tools);

}  // namespace zelto_ai::prompt
