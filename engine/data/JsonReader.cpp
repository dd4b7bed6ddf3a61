/*
 * Reads a JSON text in one forward pass by recursive descent. Value picks a method from the first
 * character, Object and Array call Value again for what they hold, and all of them move the one
 * cursor `at_`. A false from any method is passed straight up to Read, which drops the half-built
 * document, so no method has to put the cursor or its output back after a failure. Methods for
 * strings and containers expect the cursor on the opening character and leave it just past the
 * closing one.
 */
#include "engine/data/JsonReader.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {

using Json = nlohmann::json;

// Deeper documents are left to the library, whose parser keeps its own stack.
constexpr int kMaxDepth = 256;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Packs a code point into one to four bytes, six bits to a continuation byte: 0x20AC takes the
// three-byte branch and gives E2 82 AC. Escape, the caller, has already refused lone surrogates,
// and a joined pair cannot pass 0x10FFFF, so four bytes are enough.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::optional<Json> JsonReader::Read(std::string_view text) {
    // The library reads numbers with the locale's decimal point; only the usual one is ours.
    const char* point = std::localeconv()->decimal_point;
    if (point == nullptr || std::strcmp(point, ".") != 0) {
        return std::nullopt;
    }
    JsonReader reader(text);
    Json result;
    reader.SkipSpace();
    if (!reader.Value(result, 0)) {
        return std::nullopt;
    }
    reader.SkipSpace();
    // Only white space may follow the document, so "1 2" stops here with the cursor on the 2.
    if (reader.at_ != text.size()) {
        return std::nullopt;
    }
    return result;
}

void JsonReader::SkipSpace() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            return;
        }
        ++at_;
    }
}

// The outermost value has depth 0 and a container hands its own depth plus one to its items. A
// value inside 256 containers is still read; one inside 257 makes the whole read give up, which
// bounds the recursion.
bool JsonReader::Value(Json& out, int depth) {
    if (at_ >= text_.size() || depth > kMaxDepth) {
        return false;
    }
    switch (text_[at_]) {
        case '{':
            return Object(out, depth + 1);
        case '[':
            return Array(out, depth + 1);
        case '"': {
            std::string text;
            if (!String(text)) {
                return false;
            }
            out = std::move(text);
            return true;
        }
        case 't':
            // The value is set before the word is checked; that does no harm, because a misspelt
            // word fails the whole read.
            out = true;
            return Word("true");
        case 'f':
            out = false;
            return Word("false");
        case 'n':
            out = nullptr;
            return Word("null");
        default:
            return Number(out);
    }
}

// Steps over the comma and the space after it, so the caller's loop starts right at the next item.
// A closer after a comma is not accepted here: in "[1,]" the bracket goes to Value, which ends in
// Number and fails for want of a digit.
JsonReader::After JsonReader::AfterItem(char close) {
    SkipSpace();
    if (at_ >= text_.size()) {
        return After::Bad;
    }
    const char next = text_[at_++];
    if (next == close) {
        return After::Closed;
    }
    if (next != ',') {
        return After::Bad;
    }
    SkipSpace();
    return After::Item;
}

bool JsonReader::Word(std::string_view word) {
    // Near the end of the text substr gives a shorter piece, which cannot equal the word, so no
    // length check is needed. It would throw if the cursor were past the end, so the cursor must
    // never exceed the size.
    if (text_.substr(at_, word.size()) != word) {
        return false;
    }
    at_ += word.size();
    return true;
}

bool JsonReader::Object(Json& out, int depth) {
    ++at_;  // {
    out = Json::object();
    // Members are read straight into the object's own map. `out` must not be assigned again while
    // this reference is in use.
    auto& members = out.get_ref<Json::object_t&>();
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
        ++at_;
        return true;
    }
    while (true) {
        std::string key;
        if (at_ >= text_.size() || text_[at_] != '"' || !String(key)) {
            return false;
        }
        SkipSpace();
        if (at_ >= text_.size() || text_[at_] != ':') {
            return false;
        }
        ++at_;
        SkipSpace();
        // A repeated key keeps its last value, as the library's reader does.
        if (!Value(members.try_emplace(std::move(key)).first->second, depth)) {
            return false;
        }
        if (const After after = AfterItem('}'); after != After::Item) {
            return after == After::Closed;
        }
    }
}

bool JsonReader::Array(Json& out, int depth) {
    ++at_;  // [
    out = Json::array();
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
        ++at_;
        return true;
    }
    while (true) {
        // A null goes in first and is filled in place, which saves moving a finished item. The
        // reference from back() holds while Value runs, since nested reads touch only that item
        // and not this array.
        out.push_back(Json());
        if (!Value(out.back(), depth)) {
            return false;
        }
        if (const After after = AfterItem(']'); after != After::Item) {
            return after == After::Closed;
        }
    }
}

// Alternates between copying a plain run in one go and handling the single character that stopped
// it, until the closing quote. Reaching the end of the text first is a failure.
bool JsonReader::String(std::string& out) {
    ++at_;  // "
    while (at_ < text_.size()) {
        // The plain run up to the next quote, escape, control character or non-ASCII byte.
        const size_t start = at_;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                break;
            }
            ++at_;
        }
        out.append(text_.data() + start, at_ - start);
        if (at_ >= text_.size()) {
            return false;
        }
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c == '"') {
            ++at_;
            return true;
        }
        if (c < 0x20) {
            return false;
        }
        // Both calls consume their whole sequence, so the next plain run begins just after it.
        if (!(c == '\\' ? Escape(out) : Utf8(out))) {
            return false;
        }
    }
    return false;
}

bool JsonReader::Escape(std::string& out) {
    ++at_;  // backslash
    if (at_ >= text_.size()) {
        return false;
    }
    const char c = text_[at_++];
    switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
    }
    uint32_t code = 0;
    // A low surrogate may only come second in a pair, so one standing first is refused.
    if (!Hex4(code) || (code >= 0xDC00 && code <= 0xDFFF)) {
        return false;
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
        // A high surrogate needs its low one right after it.
        uint32_t low = 0;
        if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
            return false;
        }
        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
}

// Reads exactly four hex digits of either case, highest first, so "00e9" gives 0xE9. The value 16
// cannot be a digit and marks any other character.
bool JsonReader::Hex4(uint32_t& code) {
    if (at_ + 4 > text_.size()) {
        return false;
    }
    code = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = text_[at_++];
        const uint32_t digit = c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
                               : c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
                               : c >= 'A' && c <= 'F' ? static_cast<uint32_t>(c - 'A' + 10)
                                                      : 16u;
        if (digit == 16u) {
            return false;
        }
        code = (code << 4) | digit;
    }
    return true;
}

// One well-formed UTF-8 sequence: no overlong forms, surrogates or values past U+10FFFF.
bool JsonReader::Utf8(std::string& out) {
    const auto lead = static_cast<unsigned char>(text_[at_]);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms; a stray continuation
    // byte matches no branch either.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Four lead bytes narrow the range of the byte after them. E0 and F0 raise the lower bound
        // to shut out overlong forms, ED stops at 9F before the surrogates, and F4 stops at 8F so
        // that nothing passes U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return false;
    }
    if (at_ + length > text_.size()) {
        return false;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text_[at_ + i]);
        // The narrowed bounds apply to the second byte alone; later ones may be anything from 80
        // to BF.
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return false;
        }
    }
    out.append(text_.data() + at_, length);
    at_ += length;
    return true;
}

// Checks the JSON grammar by hand first and converts afterwards, because strtod alone would also
// take forms JSON forbids, such as "1." or "0x10". Value sends every character it does not know
// here, so stray ones are refused at the first digit test.
bool JsonReader::Number(Json& out) {
    const size_t start = at_;
    const bool negative = at_ < text_.size() && text_[at_] == '-';
    if (negative) {
        ++at_;
    }
    if (at_ >= text_.size() || !IsDigit(text_[at_])) {
        return false;
    }
    // A leading zero ends the whole part. In "012" the number read is 0, and the "12" left over is
    // refused by whoever reads next.
    if (text_[at_] == '0') {
        ++at_;
    } else {
        while (at_ < text_.size() && IsDigit(text_[at_])) {
            ++at_;
        }
    }
    bool whole = true;
    if (at_ < text_.size() && text_[at_] == '.') {
        whole = false;
        ++at_;
        if (at_ >= text_.size() || !IsDigit(text_[at_])) {
            return false;
        }
        while (at_ < text_.size() && IsDigit(text_[at_])) {
            ++at_;
        }
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
        whole = false;
        ++at_;
        if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
            ++at_;
        }
        if (at_ >= text_.size() || !IsDigit(text_[at_])) {
            return false;
        }
        while (at_ < text_.size() && IsDigit(text_[at_])) {
            ++at_;
        }
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    // Whole numbers as 64-bit integers while they fit, as the library keeps them.
    if (whole && negative) {
        int64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) {
            out = value;
            return true;
        }
    } else if (whole) {
        uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) {
            out = value;
            return true;
        }
    }
    // Reached by fractions, exponents and whole numbers too big for 64 bits: 18446744073709551616,
    // one more than uint64_t holds, becomes a double. The copy is needed because strtod wants a
    // closing NUL, which a view does not promise.
    const std::string token(first, last);
    const double value = std::strtod(token.c_str(), nullptr);
    // An overflow such as 1e400 comes back as infinity and is caught here.
    if (!std::isfinite(value)) {
        return false;  // the library reports it as out of range
    }
    out = value;
    return true;
}

}  // namespace engine
