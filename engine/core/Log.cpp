/*
 * Prints diagnostic lines to stderr through spdlog and copies each one to the LogCapture objects
 * alive at that moment. Captures add themselves to a shared list when constructed and leave it
 * when destroyed, and Log::Write walks that list after printing. The print level lives in the
 * logger alone, so it doesn't filter what captures receive.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {
namespace {

std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto created = spdlog::stderr_color_st("lawnkeep");
        created->set_pattern("[%l] %v");
        created->set_level(spdlog::level::info);
        return created;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    Logger().log(ToSpdlog(level), message);
    for (LogCapture* capture : Captures()) {
        // Copied into a string because message is a view, and for formatted lines it points into a
        // stack buffer that is gone once Format returns.
        capture->lines_.push_back({level, std::string(message)});
    }
}

void Log::SetPrintLevel(LogLevel level) {
    Logger().set_level(ToSpdlog(level));
}

LogCapture::LogCapture() {
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    // Removed by address, so captures may end in any order. A pointer left behind would have Write
    // append to a dead object.
    std::erase(Captures(), this);
}

bool LogCapture::Contains(std::string_view text) const {
    // Matches a case-sensitive substring; an empty text matches any line, yet the result is still
    // false when nothing was captured.
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.message.find(text) != std::string::npos;
    });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.level == level && line.message.find(text) != std::string::npos;
    });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(
        lines_.begin(), lines_.end(), [&](const LogLine& line) { return line.level == level; }));
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> messages;
    for (const LogLine& line : lines_) {
        if (line.level == level) {
            messages.push_back(line.message);
        }
    }
    return messages;
}

}  // namespace engine
