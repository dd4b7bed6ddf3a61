#include "engine/data/JsonText.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/data/JsonReader.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// The library's own tree builder, told not to throw, that keeps where the first error was.
class PositionedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit PositionedBuilder(Json& result) : json_sax_dom_parser(result, false) {}

    template <class Exception>
    bool parse_error(size_t position, const std::string& token, const Exception& exception) {
        if (!failed_) {
            failed_ = true;
            position_ = position;
            outOfRange_ = exception.id == 406;
        }
        return json_sax_dom_parser::parse_error(position, token, exception);
    }

    bool failed() const { return failed_; }
    size_t position() const { return position_; }
    bool outOfRange() const { return outOfRange_; }

private:
    bool failed_ = false;
    size_t position_ = 0;
    bool outOfRange_ = false;
};

// Line and column of the byte after `consumed` bytes, both from 1.
std::string Where(std::string_view text, size_t consumed) {
    const size_t end = std::min(consumed > 0 ? consumed - 1 : 0, text.size());
    int line = 1;
    int column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fmt::format("line {0}, column {1}", line, column);
}

}  // namespace

std::optional<Json> JsonText::Parse(std::string_view text, std::string& error) {
    if (std::optional<Json> quick = JsonReader::Read(text)) {
        return quick;
    }
    Json result;
    PositionedBuilder builder(result);
    try {
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& exception) {
        // The builder does not throw; this is for whatever else the library may raise.
        error = fmt::format("malformed JSON ({0})", exception.what());
        return std::nullopt;
    }
    if (builder.failed()) {
        const std::string where = Where(text, builder.position());
        error = builder.outOfRange() ? fmt::format("number out of range at {0}", where)
                                     : fmt::format("malformed JSON at {0}", where);
        return std::nullopt;
    }
    return result;
}

}  // namespace engine
