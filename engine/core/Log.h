#pragma once

#include <fmt/format.h>

#include <iterator>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The game's diagnostic log. Messages are UTF-8; formats are positional ("{0}").
class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    template <class A, class... Args>
    static void Info(fmt::format_string<A, Args...> format, A&& a, Args&&... args) {
        Format(LogLevel::Info, format, std::forward<A>(a), std::forward<Args>(args)...);
    }
    template <class A, class... Args>
    static void Warning(fmt::format_string<A, Args...> format, A&& a, Args&&... args) {
        Format(LogLevel::Warning, format, std::forward<A>(a), std::forward<Args>(args)...);
    }
    template <class A, class... Args>
    static void Error(fmt::format_string<A, Args...> format, A&& a, Args&&... args) {
        Format(LogLevel::Error, format, std::forward<A>(a), std::forward<Args>(args)...);
    }

    static void Write(LogLevel level, std::string_view message);
    // Lines below this level are not printed (captures still see them).
    static void SetPrintLevel(LogLevel level);

private:
    // Formatted on the stack: a line of a few hundred bytes costs no allocation, since lines
    // are written in the middle of play.
    template <class... Args>
    static void Format(LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
        fmt::basic_memory_buffer<char, 512> line;
        fmt::format_to(std::back_inserter(line), format, std::forward<Args>(args)...);
        Write(level, std::string_view(line.data(), line.size()));
    }
};

struct LogLine {
    LogLevel level;
    std::string message;
};

// Collects every line written while it is alive, for tests that assert exact messages.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    std::vector<std::string> Messages(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

// "True" / "False", the way booleans appear in log lines.
inline const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace engine
