/*
 * Checks JSON by recursive descent: one method per grammar element, all moving the shared position
 * pos_ forward over the same text. A method returns false at the first thing that does not fit,
 * and its callers pass that straight up, so the position means nothing after a failure. Text is
 * collected only where the caller gives a place for it; nested values are just stepped over.
 */
#include "crashinfo/testing/json_check.h"

#include <cstdint>

#include "crashinfo/json_text.h"

namespace crashinfo::test {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return pos_ == text_.size();
  }

  bool Object(std::map<std::string, std::string>* members) {
    if (!Take('{')) return false;
    SkipBlanks();
    if (Take('}')) return true;
    // The closing brace is accepted before the first member or after a value, but not after a
    // comma: there the loop demands another name, so {"a":1,} fails.
    for (;;) {
      SkipBlanks();
      std::string name;
      if (!String(&name)) return false;
      SkipBlanks();
      if (!Take(':')) return false;
      SkipBlanks();
      const std::size_t start = pos_;
      std::string decoded;
      const bool isString = pos_ < text_.size() && text_[pos_] == '"';
      if (isString ? !String(&decoded) : !Value()) return false;
      if (members && !members->emplace(name, isString ? decoded : std::string(text_.substr(start, pos_ - start))).second)
        return false;
      SkipBlanks();
      if (Take('}')) return true;
      if (!Take(',')) return false;
    }
  }

 private:
  bool Value() {
    SkipBlanks();
    if (pos_ == text_.size()) return false;
    switch (text_[pos_]) {
      case '{': return Object(nullptr);
      case '[': return Array();
      case '"': return String(nullptr);
      case 't': return Word("true");
      case 'f': return Word("false");
      case 'n': return Word("null");
      default: return Number();
    }
  }

  bool Array() {
    // Value has already seen the bracket, so this cannot fail; Object tests its brace because
    // ParseJsonObject calls it directly.
    Take('[');
    SkipBlanks();
    if (Take(']')) return true;
    for (;;) {
      if (!Value()) return false;
      SkipBlanks();
      if (Take(']')) return true;
      if (!Take(',')) return false;
    }
  }

  bool Number() {
    Take('-');
    // A leading zero ends the integer part. For 01 the method succeeds after the 0, and the caller
    // then fails on the 1, where it expects a comma or a closing bracket.
    if (Take('0')) {
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      // At most one sign is taken: in 1e+-5 the minus is left over and Digits fails on it.
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }

  bool Digits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  bool Word(std::string_view word) {
    // pos_ never passes the end, so substr does not throw; near the end it gives a shorter piece,
    // which compares unequal.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // A string; its characters are valid UTF-8, its escapes the defined ones.
  bool String(std::string* out) {
    if (!Take('"')) return false;
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!Escape(out)) return false;
        continue;
      }
      const std::size_t length = Utf8Length();
      if (length == 0) return false;
      if (out) out->append(text_.substr(pos_, length));
      pos_ += length;
    }
    return false;
  }

  bool Escape(std::string* out) {
    ++pos_;
    if (pos_ == text_.size()) return false;
    const char c = text_[pos_++];
    static constexpr std::string_view kSimple = "\"\\/bfnrt";
    static constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
    // The two strings run in parallel: n is at index 5 of kSimple, and index 5 of kMeaning is the
    // line feed.
    if (const std::size_t at = kSimple.find(c); at != std::string_view::npos) {
      if (out) *out += kMeaning[at];
      return true;
    }
    if (c != 'u' || 4 > text_.size() - pos_) return false;
    std::uint32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
      if (digit < 0) return false;
      // Each digit shifts the earlier ones up by four bits: 001f gives 0, 0, 1, then 1 * 16 + 15 =
      // 31.
      unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    // Our writers escape only control characters; they stay one byte when decoded.
    if (out) {
      if (unit < 0x80) *out += static_cast<char>(unit);
      else *out += "\\u?";
    }
    return true;
  }

  std::size_t Utf8Length() const {
    char32_t cp = 0;
    return Utf8Sequence(text_, pos_, cp);
  }

  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::map<std::string, std::string>> ParseJsonObject(std::string_view text) {
  Reader reader(text);
  std::map<std::string, std::string> members;
  // The first AtEnd also skips the leading blanks, which Object does not do itself; the last one
  // refuses anything but blanks after the closing brace.
  if (reader.AtEnd() || !reader.Object(&members) || !reader.AtEnd()) return std::nullopt;
  return members;
}

}  // namespace crashinfo::test
