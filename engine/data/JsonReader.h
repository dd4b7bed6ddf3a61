#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// Reads well-formed JSON text straight into a document, several times faster than the
// library's own parser, whose lexer keeps every character for error messages: start-up reads
// all the content. It gives up (nothing) on anything it is not sure to read exactly as the
// library would (any error, a byte order mark, very deep nesting, another locale's decimal
// point), and the library's parser then reads the text and names the error.
class JsonReader {
public:
    static std::optional<nlohmann::json> Read(std::string_view text);

private:
    explicit JsonReader(std::string_view text) : text_(text) {}

    bool Value(nlohmann::json& out, int depth);
    bool Object(nlohmann::json& out, int depth);
    bool Array(nlohmann::json& out, int depth);
    // After an object's member or an array's item: another one, the closer, or a fault.
    enum class After { Item, Closed, Bad };
    After AfterItem(char close);
    bool String(std::string& out);
    bool Escape(std::string& out);
    bool Hex4(uint32_t& code);
    bool Utf8(std::string& out);
    bool Number(nlohmann::json& out);
    bool Word(std::string_view word);
    void SkipSpace();

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace engine
