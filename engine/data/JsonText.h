#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Parses JSON text from outside (content, preferences, scripts) without letting any exception
// of the parser out: malformed text and numbers beyond a double both come back as one message
// with the line and column (from 1) where the parser stopped.
class JsonText {
public:
    // The document, or nullopt with `error` set, e.g. "malformed JSON at line 2, column 7".
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string& error);
};

}  // namespace engine
