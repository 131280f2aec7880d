// Recursive-descent reader for the subset of FTL that the catalogue uses. Faults inside an
// entry skip to the next entry, as Fluent's own parsers do, so one bad message reports
// itself without hiding the faults after it.
#include "zelto_i18n/fluent.hpp"

#include <algorithm>
#include <charconv>
#include <set>

namespace zelto_i18n::fluent {
namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_id_char(char c) {
  return is_alpha(c) || is_digit(c) || c == '_' || c == '-';
}

// Thrown by fail() and caught in run(), which turns the byte offset into a line and column.
struct Fault {
  std::size_t at;
  std::string what;
};

// One piece of a pattern before indentation is resolved.
struct Raw {
  // Indents stay apart from text because the common indentation is known only once the whole
  // pattern has been read.
  enum class Kind { Text, Indent, Placeable } kind;
  std::string text;        // Text, or the Indent's line breaks and indentation
  std::size_t indent = 0;  // Indent: width of the indentation
  std::shared_ptr<const Expression> expr;
};

// Writes one to four bytes by the size of the code point. U+00E9 takes two: 0xC0 | 3 gives 0xC3,
// and 0x80 | 0x29 gives 0xA9. The caller has already ruled out surrogates and values above
// 0x10FFFF.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads one text with a single cursor, pos_. Methods leave it just after what they consumed, and
// those that look ahead in vain put it back, so the order of calls is the grammar.
class Parser {
 public:
  explicit Parser(std::string text) : s_(std::move(text)) {}

  std::expected<Resource, std::vector<std::string>> run() {
    Resource res;
    std::vector<std::string> errors;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      const auto entry = pos_;
      try {
        if (c == '\n') {
          ++pos_;
        } else if (c == ' ') {
          skip_inline_blank();
          // A line of spaces alone counts as blank; anything after the spaces is a fault, because
          // continuation lines were already taken by the message before.
          if (pos_ < s_.size() && s_[pos_] != '\n')
            fail("an entry must start at the beginning of a line");
        } else if (c == '#') {
          comment();
        } else if (is_alpha(c)) {
          res.messages.push_back(message());
        } else if (c == '-') {
          fail("terms are not supported");
        } else {
          fail("expected a message, a comment or a blank line");
        }
      } catch (const Fault& f) {
        errors.push_back(where(f.at) + ": " + f.what);
        // The fault may lie beyond the start of a later entry. In "a = {" followed by a line "b =
        // x", the placeable reads on into b; going back to a lets skip_junk stop at b, which is
        // then read as an entry of its own.
        pos_ = entry;
        skip_junk();
      }
    }
    // A single fault withholds the whole resource, but the caller gets every fault collected on
    // the way.
    if (!errors.empty()) return std::unexpected(std::move(errors));
    return res;
  }

 private:
  [[noreturn]] void fail(std::string what) const { throw Fault{pos_, std::move(what)}; }

  // Both numbers start at 1, and the column counts bytes, so a Korean syllable before the fault
  // adds three.
  std::string where(std::size_t at) const {
    const auto upto = std::string_view(s_).substr(0, std::min(at, s_.size()));
    const auto line = std::count(upto.begin(), upto.end(), '\n') + 1;
    const auto nl = upto.rfind('\n');
    const auto column = nl == std::string_view::npos ? upto.size() + 1 : upto.size() - nl;
    return "line " + std::to_string(line) + " column " + std::to_string(column);
  }

  // Entries are read front to back, so lines are counted on from the last entry.
  int line_of(std::size_t at) {
    // An offset before the cursor restarts the count from the top. Otherwise only the stretch
    // since the last call is counted, which keeps the work linear over a long catalogue.
    if (at < line_at_) line_at_ = 0, line_ = 1;
    line_ += static_cast<int>(std::count(s_.begin() + static_cast<long>(line_at_),
                                         s_.begin() + static_cast<long>(at), '\n'));
    line_at_ = at;
    return line_;
  }

  bool eof() const { return pos_ >= s_.size(); }
  // The end of the text reads as '\0', which matches no character of the grammar, so loops that
  // test for a given character stop there by themselves.
  char peek() const { return eof() ? '\0' : s_[pos_]; }

  void expect(char c) {
    if (peek() != c) fail(std::string("expected \"") + c + "\"");
    ++pos_;
  }

  void skip_inline_blank() {
    while (peek() == ' ') ++pos_;
  }

  // Spaces and line breaks; true when a line break was passed.
  bool skip_blank() {
    bool newline = false;
    while (peek() == ' ' || peek() == '\n') {
      newline = newline || peek() == '\n';
      ++pos_;
    }
    return newline;
  }

  // Junk runs to the next line that could start an entry.
  void skip_junk() {
    while (!eof()) {
      // Searching for a line break before looking at any character moves the cursor past the
      // faulty line, so run() cannot meet the same fault twice.
      const auto nl = s_.find('\n', pos_);
      if (nl == std::string::npos) {
        pos_ = s_.size();
        return;
      }
      pos_ = nl + 1;
      const char c = peek();
      if (is_alpha(c) || c == '#' || c == '-') return;
    }
  }

  void comment() {
    int hashes = 0;
    // Takes one to three hashes; a fourth is then neither a space nor a line break and fails
    // below.
    while (peek() == '#' && hashes < 3) {
      ++pos_;
      ++hashes;
    }
    if (!eof() && peek() != ' ' && peek() != '\n') fail("a comment needs a space after \"#\"");
    while (!eof() && peek() != '\n') ++pos_;
  }

  std::string identifier() {
    if (!is_alpha(peek())) fail("expected an identifier");
    const auto start = pos_;
    while (is_id_char(peek())) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  // Reads the id, "=", the value and then the attributes. The value may be empty as long as an
  // attribute follows; m.value then stays unset, which Bundle::find treats as not found.
  Message message() {
    Message m;
    m.line = line_of(pos_);
    m.id = identifier();
    skip_inline_blank();
    expect('=');
    skip_inline_blank();
    Pattern value = pattern();
    if (!value.elements.empty()) m.value = std::move(value);
    attributes(m);
    if (!m.value && m.attributes.empty()) fail("message \"" + m.id + "\" has no value");
    if (!eof() && peek() != '\n') fail("expected the end of the line");
    return m;
  }

  void attributes(Message& m) {
    for (;;) {
      // Blank lines are crossed only when a "." follows them. Otherwise the cursor returns to the
      // line break, where message() expects it and from where run() meets the next entry at its
      // line start.
      const auto save = pos_;
      if (!skip_blank() || peek() != '.') {
        pos_ = save;
        return;
      }
      ++pos_;
      std::string name = identifier();
      skip_inline_blank();
      expect('=');
      skip_inline_blank();
      Pattern value = pattern();
      if (value.elements.empty()) fail("attribute \"" + name + "\" has no value");
      m.attributes.emplace_back(std::move(name), std::move(value));
    }
  }

  // At a line break: the indentation of a continuation line, if the next line continues
  // the pattern.
  std::optional<Raw> indent() {
    // Looks ahead with p and moves pos_ only once the line is accepted, so a refusal leaves the
    // cursor on the line break.
    std::size_t p = pos_;
    while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\n')) ++p;
    if (p >= s_.size()) return std::nullopt;
    const char c = s_[p];
    // These open an attribute or a variant or close a placeable, so the pattern ends before them.
    if (c == '.' || c == '[' || c == '*' || c == '}') return std::nullopt;
    // Text must be indented to continue a pattern, while "{" may stand in the first column.
    // Reading p - 1 is within bounds because the scan began on a line break.
    if (c != '{' && s_[p - 1] != ' ') return std::nullopt;
    Raw r{Raw::Kind::Indent, {}, 0, nullptr};
    const std::string_view blank(s_.data() + pos_, p - pos_);
    const auto last_nl = blank.rfind('\n');
    // Keeps the line breaks but drops spaces on blank lines: two breaks followed by four spaces
    // give two breaks plus four spaces, with indent 4.
    r.text.assign(static_cast<std::size_t>(std::count(blank.begin(), blank.end(), '\n')), '\n');
    r.indent = blank.size() - last_nl - 1;
    r.text.append(r.indent, ' ');
    pos_ = p;
    return r;
  }

  // Stops at the end of the text or at a line break that indent() refuses, and leaves the cursor
  // there. The result may have no elements; each caller decides whether that is a fault.
  Pattern pattern() {
    std::vector<Raw> raw;
    while (!eof()) {
      const char c = peek();
      if (c == '{') {
        raw.push_back({Raw::Kind::Placeable, {}, 0, placeable()});
      } else if (c == '}') {
        fail("unbalanced closing brace");
      } else if (c == '\n') {
        auto ind = indent();
        if (!ind) break;
        raw.push_back(std::move(*ind));
      } else {
        const auto start = pos_;
        while (!eof() && peek() != '{' && peek() != '}' && peek() != '\n') ++pos_;
        raw.push_back({Raw::Kind::Text, s_.substr(start, pos_ - start), 0, nullptr});
      }
    }
    return finish(std::move(raw));
  }

  // Removes the common indentation, the line break that starts a block pattern and the
  // trailing blanks, then joins neighbouring texts.
  static Pattern finish(std::vector<Raw> raw) {
    // Stays at npos when there is no continuation line; it is then never used, since only Indent
    // pieces are cut.
    std::size_t common = std::string::npos;
    for (const Raw& r : raw) {
      if (r.kind == Raw::Kind::Indent) common = std::min(common, r.indent);
    }
    // When the value starts on the line after "=", its first piece is an Indent, whose line breaks
    // are not part of the text.
    if (!raw.empty() && raw.front().kind == Raw::Kind::Indent) {
      auto& t = raw.front().text;
      t.erase(
          0, t.find_first_not_of('\n') == std::string::npos ? t.size() : t.find_first_not_of('\n'));
    }
    Pattern p;
    for (Raw& r : raw) {
      if (r.kind == Raw::Kind::Placeable) {
        p.elements.push_back({{}, std::move(r.expr)});
        continue;
      }
      std::string text = std::move(r.text);
      // Cuts from the end, where the spaces are. With indents of 4 and 6 the common width is 4, so
      // the second line keeps its line break and two spaces.
      if (r.kind == Raw::Kind::Indent) text.resize(text.size() - std::min(common, text.size()));
      if (!p.elements.empty() && !p.elements.back().expr) {
        p.elements.back().text += text;
      } else {
        p.elements.push_back({std::move(text), nullptr});
      }
    }
    // Only a closing text is trimmed, so a placeable such as {" "} at the end keeps its blank.
    if (!p.elements.empty() && !p.elements.back().expr) {
      auto& t = p.elements.back().text;
      const auto keep = t.find_last_not_of(" \n");
      t.erase(keep == std::string::npos ? 0 : keep + 1);
    }
    // Texts emptied by the trimming must go, because callers take an empty element list to mean
    // that there is no value.
    std::erase_if(p.elements, [](const Pattern::Element& e) { return !e.expr && e.text.empty(); });
    return p;
  }

  // Returns the inner expression itself, or a Select wrapped around it when "->" follows. Line
  // breaks are allowed around the expression.
  std::shared_ptr<const Expression> placeable() {
    expect('{');
    skip_blank();
    auto e = std::make_shared<Expression>(inline_expression());
    skip_blank();
    if (s_.compare(pos_, 2, "->") == 0) {
      pos_ += 2;
      auto sel = std::make_shared<Expression>();
      sel->kind = Expression::Kind::Select;
      sel->selector = std::move(e);
      sel->variants = variants();
      skip_blank();
      expect('}');
      return sel;
    }
    expect('}');
    return e;
  }

  // Reads variants until a line starts with neither "[" nor "*". At least one is needed and
  // exactly one must be the default, which is what lets choose() find a fallback in parsed text.
  std::vector<Variant> variants() {
    skip_inline_blank();
    std::vector<Variant> vs;
    bool has_default = false;
    for (;;) {
      const auto save = pos_;
      const bool newline = skip_blank();
      const char c = peek();
      if (c != '[' && c != '*') {
        // Back to the line break, which the check after the loop looks for.
        pos_ = save;
        break;
      }
      if (!newline) fail("a variant must start on a new line");
      Variant v;
      if (c == '*') {
        if (has_default) fail("a select expression has one default variant only");
        v.is_default = has_default = true;
        ++pos_;
      }
      expect('[');
      skip_blank();
      // A numeric key keeps both its spelling and its value. Matching uses the value, so [1.0]
      // matches 1, and v.number marks the key as numeric, which keeps it out of category and text
      // matches.
      if (is_digit(peek()) || peek() == '-') {
        Expression n = number();
        v.key = n.text;
        v.number = n.number;
      } else {
        v.key = identifier();
      }
      skip_blank();
      expect(']');
      skip_inline_blank();
      v.value = pattern();
      if (v.value.elements.empty()) fail("variant [" + v.key + "] has no value");
      vs.push_back(std::move(v));
    }
    if (vs.empty()) fail("a select expression needs variants");
    if (!has_default) fail("a select expression needs a default variant marked with \"*\"");
    if (peek() != '\n') fail("expected a line break after the last variant");
    return vs;
  }

  Expression inline_expression() {
    const char c = peek();
    if (c == '"') return string_literal();
    // A "-" opens a number only when a digit follows; otherwise it would name a term.
    if (is_digit(c) || (c == '-' && pos_ + 1 < s_.size() && is_digit(s_[pos_ + 1])))
      return number();
    if (c == '-') fail("terms are not supported");
    if (c == '$') {
      ++pos_;
      Expression e;
      e.kind = Expression::Kind::Variable;
      e.text = identifier();
      return e;
    }
    if (c == '{') fail("nested placeables are not supported");
    if (is_alpha(c)) {
      // The name is read only to see whether "(" follows, which decides between the two messages;
      // both cases fail.
      identifier();
      if (peek() == '(') fail("functions are not supported");
      fail("message references are not supported");
    }
    fail("expected an expression");
  }

  Expression number() {
    const auto start = pos_;
    if (peek() == '-') ++pos_;
    if (!is_digit(peek())) fail("expected a number");
    while (is_digit(peek())) ++pos_;
    if (peek() == '.') {
      ++pos_;
      if (!is_digit(peek())) fail("expected a digit after \".\"");
      while (is_digit(peek())) ++pos_;
    }
    Expression e;
    e.kind = Expression::Kind::Number;
    // The spelling is what gets printed, so {1.50} shows "1.50", while e.number holds 1.5 for
    // matching variants.
    e.text = s_.substr(start, pos_ - start);
    std::from_chars(e.text.data(), e.text.data() + e.text.size(), e.number);
    return e;
  }

  Expression string_literal() {
    expect('"');
    Expression e;
    e.kind = Expression::Kind::String;
    for (;;) {
      // A literal must close on its own line, so a forgotten quote is reported there and does not
      // swallow the following messages.
      if (eof() || peek() == '\n') fail("unterminated string literal");
      const char c = s_[pos_++];
      if (c == '"') break;
      if (c != '\\') {
        e.text += c;
        continue;
      }
      const char esc = peek();
      if (esc == '\\' || esc == '"') {
        e.text += esc;
        ++pos_;
      } else if (esc == 'u' || esc == 'U') {
        const std::size_t len = esc == 'u' ? 4 : 6;
        ++pos_;
        if (pos_ + len > s_.size()) fail("short unicode escape");
        unsigned cp = 0;
        const char* b = s_.data() + pos_;
        const auto [end, ec] = std::from_chars(b, b + len, cp, 16);
        // An end short of b + len means that a non-hex character cut the number off. Surrogates
        // are refused because UTF-8 has no encoding for them.
        if (ec != std::errc() || end != b + len || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
          fail("bad unicode escape");
        append_utf8(e.text, static_cast<char32_t>(cp));
        pos_ += len;
      } else {
        fail("unknown escape sequence");
      }
    }
    return e;
  }

  std::string s_;
  std::size_t pos_ = 0;
  std::size_t line_at_ = 0;  // line_of's cursor
  int line_ = 1;
};

// Declared ahead because the two overloads call each other.
void collect(const Pattern& p, std::set<std::string>& out);

// Walks the selector and all variants, not just one that would be chosen, so the result covers
// each argument the pattern could use.
void collect(const Expression& e, std::set<std::string>& out) {
  if (e.kind == Expression::Kind::Variable) out.insert(e.text);
  if (e.selector) collect(*e.selector, out);
  for (const Variant& v : e.variants) collect(v.value, out);
}

void collect(const Pattern& p, std::set<std::string>& out) {
  for (const auto& el : p.elements) {
    if (el.expr) collect(*el.expr, out);
  }
}

}  // namespace

// The parser knows only "\n" as a line break, so "\r\n" is folded first. A lone "\r" is kept and
// reaches the parser as an ordinary character.
std::expected<Resource, std::vector<std::string>> parse(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    clean += text[i];
  }
  return Parser(std::move(clean)).run();
}

// The set makes the names sorted and unique, so the lists of two translations can be compared
// directly even if their word order differs.
std::vector<std::string> variables(const Pattern& pattern) {
  std::set<std::string> names;
  collect(pattern, names);
  return {names.begin(), names.end()};
}

}  // namespace zelto_i18n::fluent
