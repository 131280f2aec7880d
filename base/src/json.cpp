/*
 * Turns JSON text into a tree of nodes that remember their offsets in the text. parse feeds the
 * text to nlohmann's SAX parser through an iterator that updates a shared counter. Builder reads
 * that counter in its callbacks to set offsets, keeps open containers on a stack and attaches each
 * finished value to the container around it. Members stay in text order, repeated keys included,
 * and errors carry a line and column worked out from an offset.
 */
#include "zelto_base/json.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <utility>

namespace zelto_base::json {

// When a key is repeated, the first member with that name is returned.
const Node* Node::find(std::string_view name) const {
  for (const auto& m : members) {
    if (m.key == name) return &m.value;
  }
  return nullptr;
}

std::optional<Node> Node::take(std::string_view name) {
  for (auto& m : members) {
    // The member itself stays, now holding a default node, so a second take of the same name
    // returns that default and not nullopt.
    if (m.key == name) return std::exchange(m.value, Node{});
  }
  return std::nullopt;
}

// The column is the distance in bytes from the last newline before the offset: in "ab\ncd", offset
// 4 gives column 1. An offset past the end is clamped to the end.
Position position_of(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  Position p;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++p.line;
      line_start = i + 1;
    }
  }
  p.column = offset - line_start;
  return p;
}

std::string at_text(std::string_view text, std::size_t offset) {
  const auto p = position_of(text, offset);
  return " at line " + std::to_string(p.line) + " column " + std::to_string(p.column);
}

namespace {

// Iterator over the input that counts how far the lexer has read, so SAX callbacks
// can tell where the token they receive ends.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  // The counter lives outside the iterator because the parser works on copies; whichever copy
  // advances, Builder sees the new count.
  CountingIterator(const char* p, const char* base, std::size_t* read)
      : p_(p), base_(base), read_(read) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    ++p_;
    *read_ = static_cast<std::size_t>(p_ - base_);
    return *this;
  }
  CountingIterator operator++(int) {
    auto old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
  bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

 private:
  const char* p_;
  const char* base_;
  std::size_t* read_;
};

bool number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A callback that returns false makes sax_parse stop and return false.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  Builder(std::string_view text, const std::size_t* read) : text_(text), read_(read) {}

  bool null() override { return put(Node{}, false); }
  bool boolean(bool v) override {
    Node n;
    n.kind = Kind::boolean;
    n.boolean = v;
    return put(std::move(n), false);
  }
  bool number_integer(number_integer_t v) override {
    Node n;
    // Zero or more is stored as unsigned, even "-0", which arrives here as a signed 0. A parsed
    // node of kind integer is therefore always negative, and the integer readers in record.cpp
    // rely on that.
    if (v < 0) {
      n.kind = Kind::integer;
      n.integer = v;
    } else {
      n.kind = Kind::unsigned_integer;
      n.unsigned_integer = static_cast<std::uint64_t>(v);
    }
    return put(std::move(n), true);
  }
  bool number_unsigned(number_unsigned_t v) override {
    Node n;
    n.kind = Kind::unsigned_integer;
    n.unsigned_integer = v;
    return put(std::move(n), true);
  }
  bool number_float(number_float_t v, const string_t& /*raw*/) override {
    Node n;
    n.kind = Kind::floating;
    n.floating = v;
    return put(std::move(n), true);
  }
  bool string(string_t& v) override {
    Node n;
    n.kind = Kind::string;
    n.text = std::move(v);
    return put(std::move(n), false);
  }
  bool binary(binary_t& /*v*/) override { return false; }
  bool start_object(std::size_t /*n*/) override { return open(Kind::object); }
  bool key(string_t& k) override {
    pending_key_ = std::move(k);
    // The key's closing quote was the last character read, so this is the offset just past it.
    pending_key_end_ = *read_;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t /*n*/) override { return open(Kind::array); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& ex) override {
    if (error_.empty()) {
      std::string what = ex.what();
      // Drop the library's "[json.exception...] parse error at line L, column C: " prefix.
      if (auto colon = what.find(": "); colon != std::string::npos && what.starts_with("[json.")) {
        what = what.substr(colon + 2);
      }
      error_ = what + at_text(text_, position);
    }
    return false;
  }

  const std::string& error() const { return error_; }
  Node take() { return std::move(root_); }

 private:
  bool open(Kind kind) {
    // At most kDepthLimit - 1 containers can be open at once, which also bounds the recursion of
    // code that later walks the tree.
    if (static_cast<int>(stack_.size()) + 1 >= kDepthLimit) {
      error_ = "recursion limit exceeded" + at_text(text_, *read_);
      return false;
    }
    Node n;
    n.kind = kind;
    // The opening bracket has just been read, so it sits one before the counter: the outer array
    // of "[1]" starts at 0.
    n.start = static_cast<std::uint32_t>(*read_ > 0 ? *read_ - 1 : 0);
    // The container's own key is put away in its frame, since keys inside the container will
    // overwrite pending_key_.
    stack_.push_back(Frame{std::move(n), std::move(pending_key_), pending_key_end_});
    return true;
  }
  bool close() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    f.node.end = static_cast<std::uint32_t>(*read_);
    // Growth leaves up to twice the room needed; a large argument should not keep it.
    f.node.items.shrink_to_fit();
    f.node.members.shrink_to_fit();
    // Brings back the key saved by open, because attach files the container under pending_key_.
    // The frame was popped first, so the top of the stack is now the parent.
    pending_key_ = std::move(f.key);
    pending_key_end_ = f.key_end;
    return attach(std::move(f.node));
  }
  bool put(Node n, bool number) {
    // In "[12,3]" the comma has been read by the time 12 arrives, so the counter is 4 and the end
    // becomes 3. A number that ends the text has its own last digit before the counter and keeps
    // its end.
    std::size_t end = *read_;
    // The lexer reads one character past a number before it knows the number ended.
    if (number && end > 0 && end <= text_.size() && !number_char(text_[end - 1])) --end;
    n.end = static_cast<std::uint32_t>(end);
    return attach(std::move(n));
  }
  bool attach(Node n) {
    // No open container means this value is the document itself.
    if (stack_.empty()) {
      root_ = std::move(n);
      return true;
    }
    Node& parent = stack_.back().node;
    if (parent.kind == Kind::array) {
      parent.items.push_back(std::move(n));
    } else {
      parent.members.push_back(Member{std::move(pending_key_), pending_key_end_, std::move(n)});
      // A moved-from string has an unspecified value, so it is emptied before the next use.
      pending_key_.clear();
    }
    return true;
  }

  struct Frame {
    Node node;
    std::string key;  // the key under which this container sits in its parent
    std::size_t key_end;
  };

  std::string_view text_;
  const std::size_t* read_;
  std::vector<Frame> stack_;
  std::string pending_key_;
  std::size_t pending_key_end_ = 0;
  Node root_;
  std::string error_;
};

}  // namespace

std::expected<Node, ParseError> parse(std::string_view text) {
  // Node offsets are 32 bits wide, so a longer text is turned away before any offset could wrap.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(ParseError{"document too large" + at_text(text, 0)});
  }
  std::size_t read = 0;
  Builder builder(text, &read);
  CountingIterator first(text.data(), text.data(), &read);
  CountingIterator last(text.data() + text.size(), text.data(), &read);
  bool ok = false;
  try {
    // The final true asks for strict parsing: anything but whitespace after the document is an
    // error.
    ok = nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json,
                                   true);
  } catch (const std::exception& e) {
    return std::unexpected(ParseError{std::string(e.what()) + at_text(text, read)});
  }
  if (!ok) {
    std::string msg = builder.error();
    // Used when the parse stopped without a recorded message; the counter still tells how far it
    // got.
    if (msg.empty()) msg = "invalid JSON" + at_text(text, read);
    return std::unexpected(ParseError{std::move(msg)});
  }
  // The lexer takes a NUL byte for the end of its input, so one after the document would
  // pass unseen; inside the document it has already failed as a syntax error.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    return std::unexpected(
        ParseError{"syntax error while parsing value - unexpected NUL byte; expected end of input" +
                   at_text(text, nul + 1)});
  }
  return builder.take();
}

}  // namespace zelto_base::json
