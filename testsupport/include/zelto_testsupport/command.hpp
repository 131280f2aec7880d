// Running another program from a test through the shell: what it prints, and a word quoted
// so the shell passes it on unchanged.
#pragma once

#include <cstdio>
#include <string>

namespace zelto_testsupport {

// The standard output of `cmd`, run by /bin/sh; empty when it cannot be started.
inline std::string run_command(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// `s` in single quotes, its own single quotes escaped.
inline std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace zelto_testsupport
