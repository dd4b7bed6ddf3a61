#include "engine/data/JsonReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/data/JsonText.h"

namespace {

using Json = nlohmann::json;
using engine::JsonReader;

// Equal values of equal kinds all the way down: 1, 1u and 1.0 compare equal as values.
::testing::AssertionResult SameDocument(const Json& a, const Json& b) {
    if (a.type() != b.type() || a.is_number_unsigned() != b.is_number_unsigned() ||
        a.is_number_integer() != b.is_number_integer()) {
        return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump() << " (kinds)";
    }
    if (a.is_structured()) {
        if (a.size() != b.size()) {
            return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
        }
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (a.is_object() && ia.key() != ib.key()) {
                return ::testing::AssertionFailure() << ia.key() << " vs " << ib.key();
            }
            if (auto same = SameDocument(*ia, *ib); !same) {
                return same;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float() && std::signbit(a.get<double>()) != std::signbit(b.get<double>())) {
        return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump() << " (sign)";
    }
    return a == b ? ::testing::AssertionSuccess()
                  : ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
}

// What it reads, it reads as the library does.
TEST(JsonReaderTest, ReadsWellFormedTextAsTheLibraryDoes) {
    const char* const texts[] = {
        R"({"type": "LevelConfigSO", "levelIndex": 3, "curve": [[0, 1.5], [1, -2e-3]]})",
        "  \n\t{ }\r\n",
        "[]",
        "[[], {}, [[]]]",
        "true",
        "null",
        R"([true, false, null, "x"])",
        // Whole numbers stay integers while they fit, unsigned unless negative.
        "[0, -0, 1, -1, 9223372036854775807, -9223372036854775808, 18446744073709551615]",
        "[18446744073709551616, -9223372036854775809, 100000000000000000000000000000]",
        "[0.5, -0.0, 1E2, 1e+2, 1e-2, 123456789.123456789, 5e-324, 1e-400]",
        R"(["a\"b\\c\/d", "\b\f\n\r\t", "\u0041\u00e9\u4e2d\u0000", "\ud83c\udf3b"])",
        R"({"名字": "向日葵", "emoji": "🌻", "mixed": "a\u00e9中"})",
        R"({"a": 1, "a": {"b": 2}, "c": [1, {"a": 3}]})",
        R"({"deep": [[[[[[[[[[{"x": [1]}]]]]]]]]]]})",
    };
    for (const char* text : texts) {
        std::optional<Json> read = JsonReader::Read(text);
        Json library = Json::parse(text, nullptr, false);
        ASSERT_FALSE(library.is_discarded()) << text;
        ASSERT_TRUE(read) << text;
        EXPECT_TRUE(SameDocument(*read, library)) << text;
    }
}

// Errors, and what it leaves to the library, give nothing; the library then reads the text or
// names the error where it stopped.
TEST(JsonReaderTest, LeavesErrorsAndUnusualTextToTheLibrary) {
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const std::string texts[] = {
        "",
        "   ",
        "{",
        "[1,]",
        "{\"a\" 1}",
        "{\"a\": 1,}",
        "{1: 2}",
        "[1] [2]",
        "01",
        "[-]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[+1]",
        "[1e999]",
        "[-1e999]",
        "tru",
        "nul",
        "[True]",
        "\"open",
        "\"tab\there\"",
        "\"bad \\x escape\"",
        "\"\\u12\"",
        "\"\\ud83c alone\"",
        "\"\\udf3b alone\"",
        "\"\\ud83c\\u0041\"",
        "\"\xC0\xAF\"",          // an overlong slash
        "\"\xED\xA0\x80\"",      // an encoded surrogate
        "\"\xF4\x90\x80\x80\"",  // past U+10FFFF
        "\"\xE4\xB8\"",          // cut short
        "\"\x80\"",
        std::string("[1, \0 2]", 8),
        "\xEF\xBB\xBF{}",  // a byte order mark: the library skips it
        deep,
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(JsonReader::Read(text)) << text;
        std::string error;
        std::optional<Json> library = engine::JsonText::Parse(text, error);
        EXPECT_EQ(library.has_value(), !Json::parse(text, nullptr, false).is_discarded()) << text;
    }
}

}  // namespace
