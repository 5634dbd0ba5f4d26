/*
 * Reads and writes the settings text notation. TextReader reads one S-expression without
 * recursion: each '(' pushes a frame onto an explicit stack, each finished value goes into the
 * innermost frame, and ')' turns that frame into a chain of pairs, so the depth limit is a size
 * check rather than a depth of calls. The writer recurses through write_value only into list
 * elements and walks the rest of each list in a loop. For strings and symbols it picks only
 * escapes that read_quoted accepts, so they read back as the same value.
 */
#include "comms/sexpr.h"

#include <vector>

#include "core/number.h"

namespace tavimo {

namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Bytes that end a plain token.
bool is_delimiter(unsigned char c) { return is_space(c) || c == '(' || c == ')' || c == '"' || c == ';' || c == '|'; }

[[noreturn]] void fail(const std::string& what) { raise("sexpr-read: " + what); }

// The value 0 to 15 of one hex digit in either case, or -1 for any other byte.
int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class TextReader {
 public:
  explicit TextReader(std::string_view text) : s_(text) {}

  // Returns as soon as a value completes while no list is open, which is why text after the first
  // S-expression is never looked at; a top-level ')' or '.' raises instead.
  Value read() {
    // Open lists, innermost last. A list being read keeps its items, and once a lone dot has
    // been seen, the tail that follows it.
    struct Open {
      std::vector<Value> items;
      Value tail;
      int dot = 0;  // 0: no dot yet, 1: dot seen, tail awaited, 2: tail read, ')' awaited
    };
    std::vector<Open> open;
    for (;;) {
      skip_blank();
      // Reaching the end with a list still open is an error, not an implicit close.
      if (pos_ >= s_.size()) fail(open.empty() ? "no data" : "unexpected end of text");
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      Value v;
      if (c == '(') {
        pos_++;
        // The 1001st nested '(' fails here, just as the writer refuses a list enclosed by 1000
        // others.
        if (open.size() >= static_cast<size_t>(SEXPR_MAX_DEPTH)) fail("nesting too deep");
        open.emplace_back();
        continue;
      }
      if (c == ')') {
        pos_++;
        if (open.empty()) fail("unexpected )");
        Open& top = open.back();
        if (top.dot == 1) fail("missing item after .");
        // Items are consed from the last one back onto the tail: for (a b . c) the frame holds
        // items a and b and tail c, giving (a . (b . c)); without a dot the chain ends in Value().
        Value lst = top.dot == 2 ? top.tail : Value();
        for (auto it = top.items.rbegin(); it != top.items.rend(); ++it)
          lst = Value::cons(std::move(*it), std::move(lst));
        open.pop_back();
        v = std::move(lst);
      } else if (c == '"') {
        pos_++;
        std::u32string text;
        // Plain runs go through utf8_decode, while an escape such as \x41; is appended directly as
        // the code point 0x41.
        read_quoted(
            '"', [&](std::string_view run) { text += utf8_decode(run); }, [&](char32_t c) { text.push_back(c); });
        v = Value::string(std::move(text));
      } else if (c == '|') {
        pos_++;
        std::string name;
        // Symbol names stay bytes: plain runs are copied unchanged and only escaped code points
        // are UTF-8 encoded.
        read_quoted(
            '|', [&](std::string_view run) { name += run; }, [&](char32_t c) { name += utf8_encode(c); });
        v = Value::symbol(name);
      } else if (c == '#') {
        // The whole token up to a delimiter is compared, so #tx or #t1 is unknown syntax rather
        // than #t followed by more text.
        std::string_view tok = token();
        if (tok == "#t" || tok == "#true")
          v = Value(true);
        else if (tok == "#f" || tok == "#false")
          v = Value(false);
        else
          fail("unknown syntax " + std::string(tok));
      } else if (c == '\'' || c == '`' || c == ',') {
        fail("unknown syntax " + std::string(1, static_cast<char>(c)));
      } else {
        // The token is never empty: c is not blank or ';' (skip_blank consumed both) and not one
        // of the other delimiters handled above.
        std::string_view tok = token();
        if (tok == ".") {
          // A dot is allowed only after at least one item of an open list and only once, so (. a),
          // (a . . b) and a dot outside any list are refused.
          if (open.empty() || open.back().items.empty() || open.back().dot != 0) fail("misplaced .");
          open.back().dot = 1;
          continue;
        }
        Value n = string_to_number(tok);
        // A token becomes a symbol only when string_to_number does not accept it.
        v = n.is_false() ? Value::symbol(tok) : std::move(n);
      }
      if (open.empty()) return v;
      Open& top = open.back();
      // After a dot exactly one item is taken as the tail; a second one fails here and a missing
      // one fails at ')'.
      if (top.dot == 0) {
        top.items.push_back(std::move(v));
      } else if (top.dot == 1) {
        top.tail = std::move(v);
        top.dot = 2;
      } else {
        fail("more than one item after .");
      }
    }
  }

 private:
  // A ';' comment runs to the line end; the newline itself is left for the next pass, which skips
  // it as a blank.
  void skip_blank() {
    while (pos_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (is_space(c)) {
        pos_++;
      } else if (c == ';') {
        while (pos_ < s_.size() && s_[pos_] != '\n') pos_++;
      } else {
        return;
      }
    }
  }

  std::string_view token() {
    size_t start = pos_;
    while (pos_ < s_.size() && !is_delimiter(static_cast<unsigned char>(s_[pos_]))) pos_++;
    return s_.substr(start, pos_ - start);
  }

  // Reads up to the closing quote, handing runs of plain bytes to on_run and each escaped
  // character to on_char, so an escape never joins with the bytes around it.
  template <class Run, class Char>
  void read_quoted(char quote, Run on_run, Char on_char) {
    // run marks where the current span of plain bytes began; flush hands the span from there up to
    // end to on_run.
    size_t run = pos_;
    auto flush = [&](size_t end) { on_run(s_.substr(run, end - run)); };
    for (;;) {
      if (pos_ >= s_.size()) fail(quote == '"' ? "unterminated string" : "unterminated |symbol|");
      char c = s_[pos_];
      if (c == quote) {
        flush(pos_);
        pos_++;
        return;
      }
      if (c != '\\') {
        pos_++;
        continue;
      }
      flush(pos_);
      pos_++;
      if (pos_ >= s_.size()) fail("unterminated escape");
      char e = s_[pos_++];
      switch (e) {
        // Both \" and \| are accepted whichever quote character closes the text.
        case '"':
          on_char('"');
          break;
        case '|':
          on_char('|');
          break;
        case '\\':
          on_char('\\');
          break;
        case 'n':
          on_char('\n');
          break;
        case 't':
          on_char('\t');
          break;
        case 'r':
          on_char('\r');
          break;
        case 'a':
          on_char(7);
          break;
        case 'b':
          on_char(8);
          break;
        case 'x': {
          char32_t cp = 0;
          int digits = 0;
          while (pos_ < s_.size() && s_[pos_] != ';') {
            int d = hex_digit(static_cast<unsigned char>(s_[pos_]));
            // Digits are counted before cp grows, so at most six are taken and cp stays at or
            // below 0xFFFFFF without overflow; a non-hex byte such as the closing quote in "\x41"
            // fails.
            if (d < 0 || ++digits > 6) fail("bad \\x escape");
            cp = cp * 16 + static_cast<char32_t>(d);
            pos_++;
          }
          // \x; with no digits, a missing ';' and a value above 0x10FFFF such as \x110000; are all
          // refused.
          if (pos_ >= s_.size() || digits == 0 || cp > 0x10FFFF) fail("bad \\x escape");
          pos_++;
          on_char(cp);
          break;
        }
        default:
          fail(std::string("unknown escape \\") + e);
      }
      // The next plain run starts just after the escape.
      run = pos_;
    }
  }

  // Tokens returned by token() are views into this text, not copies.
  std::string_view s_;
  size_t pos_ = 0;
};

// ---- writer ----

[[noreturn]] void refuse(const std::string& what) { raise("sexpr-write: " + what); }

// Writes \x, one or two lowercase hex digits and ';': 0x1f gives \x1f; and 7 gives \x7;. Two
// digits suffice because both callers pass only bytes below 0x20 and 0x7f.
void write_hex_escape(std::string& out, unsigned c) {
  static const char* hex = "0123456789abcdef";
  out += "\\x";
  if (c >= 16) out.push_back(hex[c >> 4]);
  out.push_back(hex[c & 15]);
  out.push_back(';');
}

// A symbol name that, written plainly, would not read back as that symbol.
bool needs_bars(const std::string& name) {
  // The empty name and a lone dot have no plain form: an empty token cannot be read, and '.' reads
  // as the dot of a pair.
  if (name.empty() || name == ".") return true;
  unsigned char first = static_cast<unsigned char>(name[0]);
  // A leading # would read as a boolean or unknown syntax, and the reader refuses quote marks.
  if (first == '#' || first == '\'' || first == '`' || first == ',') return true;
  for (unsigned char c : name)
    if (is_delimiter(c) || c < 0x20 || c == 0x7f || c == '\\') return true;
  return !string_to_number(name).is_false();
}

void write_symbol(std::string& out, const std::string& name) {
  if (!needs_bars(name)) {
    out += name;
    return;
  }
  out.push_back('|');
  for (unsigned char c : name) {
    // Inside bars only | and backslash need a backslash; control bytes become hex escapes, e.g.
    // byte 10 is written \xa;.
    if (c == '|' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7f) {
      write_hex_escape(out, c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('|');
}

void write_string(std::string& out, const std::u32string& s) {
  out.push_back('"');
  for (char32_t c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case 7:
        out += "\\a";
        break;
      case 8:
        out += "\\b";
        break;
      // Control characters without a named escape take the \x form; all others are UTF-8 encoded.
      default:
        if (c < 0x20 || c == 0x7f)
          write_hex_escape(out, static_cast<unsigned>(c));
        else
          out += utf8_encode(c);
    }
  }
  out.push_back('"');
}

// depth: the number of lists that enclose v.
void write_value(std::string& out, const Value& v, int depth) {
  switch (v.kind()) {
    case Kind::Null:
      out += "()";
      return;
    case Kind::False:
      out += "#f";
      return;
    case Kind::True:
      out += "#t";
      return;
    // Numbers use the system notation, which the reader hands back to string_to_number.
    case Kind::Fixnum:
    case Kind::Bignum:
    case Kind::Ratnum:
    case Kind::Flonum:
      out += number_to_string(v);
      return;
    case Kind::String:
      write_string(out, v.str());
      return;
    case Kind::Symbol:
      write_symbol(out, v.symbol_name());
      return;
    case Kind::Pair: {
      // Only element recursion deepens: depth counts enclosing lists, and the cdr chain, walked in
      // the loop below, adds none.
      if (depth + 1 > SEXPR_MAX_DEPTH) refuse("nesting too deep");
      out.push_back('(');
      Value p = v;
      Value slow = v;  // moves at half speed; meeting it again means the list is circular
      bool step_slow = false;
      bool first = true;
      while (p.is_pair()) {
        if (!first) out.push_back(' ');
        first = false;
        write_value(out, p.car(), depth + 1);
        Value next = p.cdr();
        p = std::move(next);
        // slow advances one pair on every second step, half the speed of p, so on a cycle p
        // eventually lands on it; for a list whose cdr is itself, the first step already gives p
        // identical to v.
        if (step_slow) {
          Value s = slow.cdr();
          slow = std::move(s);
        }
        step_slow = !step_slow;
        if (p.identical(slow)) refuse("circular list");
      }
      // A non-null end is written as a dotted tail, as in (a . b).
      if (!p.is_null()) {
        out += " . ";
        write_value(out, p, depth + 1);
      }
      out.push_back(')');
      return;
    }
    default:
      // Every kind not listed above is refused, with write(v) in the message.
      refuse("can't write " + write(v));
  }
}

}  // namespace

// A fresh reader per call, so no position carries over between reads.
Value sexpr_read(std::string_view text) { return TextReader(text).read(); }

std::string sexpr_write(const Value& v) {
  std::string out;
  write_value(out, v, 0);
  return out;
}

}  // namespace tavimo
