/*
 * A recursive descent over one string view: object() and value() call each other for nested
 * structures, while string(), number(), escape() and utf8() read the leaves, all advancing one
 * shared cursor, at_. Nothing is built from the text; the only result is whether it fits. A failed
 * step leaves the cursor where it stopped, so a Checker serves for one pass over one text.
 * isJsonObjectLine() calls object() and then done(), because object() alone accepts whatever
 * follows the closing brace.
 */
#pragma once

// A strict check of one JSON text, written apart from the decoder's writer: the syntax of
// RFC 8259 and valid UTF-8 (no overlong forms, no surrogates), raw control characters refused.
#include <cstddef>
#include <string_view>

namespace json_check {

class Checker {
  public:
    explicit Checker(std::string_view text) : t_(text) {}
    bool object() {
        if (!take('{')) return false;
        if (take('}')) return true;
        do {
            // After a comma another member has to follow, so {"a":1,} fails at string(). No
            // whitespace is skipped between the tokens.
            if (!string() || !take(':') || !value()) return false;
        } while (take(','));
        return take('}');
    }
    bool done() const { return at_ == t_.size(); }

  private:
    bool take(char c) {
        if (at_ < t_.size() && t_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool value() {
        if (at_ >= t_.size()) return false;
        const char c = t_[at_];
        if (c == '{') return object();
        if (c == '"') return string();
        if (c == '[') {
            ++at_;
            if (take(']')) return true;
            do {
                if (!value()) return false;
            } while (take(','));
            return take(']');
        }
        for (const std::string_view word : {"true", "false", "null"}) {
            // substr() clamps at the end of the text, so a cut-off "tru" simply compares unequal.
            // What follows the word is the caller's to refuse.
            if (t_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return true;
            }
        }
        return number();
    }
    bool number() {
        take('-');
        const std::size_t start = at_;
        while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
        // At least one digit, and a leading zero only when it stands alone: "0" and "-0" pass,
        // "007" and "-" fail.
        return at_ > start && (at_ - start == 1 || t_[start] != '0');
    }
    bool string() {
        if (!take('"')) return false;
        while (at_ < t_.size()) {
            // Unsigned, because where char is signed a UTF-8 byte such as 0xC3 would be negative
            // and fall under the control character test.
            const auto c = static_cast<unsigned char>(t_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!escape()) return false;
            } else if (!utf8()) {
                return false;
            }
        }
        return false;
    }
    bool escape() {
        ++at_;
        if (at_ >= t_.size()) return false;
        const char c = t_[at_++];
        if (std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos) return true;
        if (c != 'u' || at_ + 4 > t_.size()) return false;
        for (int i = 0; i < 4; ++i) {
            const char h = t_[at_++];
            if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))) {
                return false;
            }
        }
        return true;
    }
    bool utf8() {
        const auto b = [&](std::size_t i) { return static_cast<unsigned char>(t_[at_ + i]); };
        const unsigned char lead = b(0);
        std::size_t n = 1;
        unsigned long cp = lead;
        if (lead >= 0x80) {
            // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only spell code points
            // below 0x80, so none of them can lead.
            if (lead >= 0xC2 && lead <= 0xDF) {
                n = 2, cp = lead & 0x1F;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                n = 3, cp = lead & 0x0F;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                n = 4, cp = lead & 0x07;
            } else {
                return false;
            }
            if (at_ + n > t_.size()) return false;
            for (std::size_t i = 1; i < n; ++i) {
                if ((b(i) & 0xC0) != 0x80) return false;
                cp = cp << 6 | (b(i) & 0x3F);
            }
            const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
            // least[n] is the smallest code point that needs n bytes. E0 80 80 gives 0, below
            // 0x800, and is overlong; ED A0 80 gives 0xD800, a surrogate.
            if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        }
        at_ += n;
        return true;
    }

    std::string_view t_;
    std::size_t at_ = 0;
};

// Whether `line` is one JSON object and nothing else.
inline bool isJsonObjectLine(std::string_view line) {
    Checker c(line);
    return c.object() && c.done();
}

}  // namespace json_check
