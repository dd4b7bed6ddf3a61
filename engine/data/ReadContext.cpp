/*
 * Carries one file from disk to parsed JSON, and collects errors and object references on the way.
 * ReadJson builds on ReadText, and both report failure through Error, which logs a line and keeps
 * it so that failed() turns true. References are only queued while fields are read, because their
 * targets may not exist yet. ResolveReferences must therefore run after the tree is complete, with
 * its roots, and the queued holders must still be alive then.
 */
#include "engine/data/ReadContext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/JsonText.h"

namespace engine {
namespace {

// Walks a reference path from the holder: names go down, ".." up, "." stays; a leading "/"
// starts from the roots of the tree.
GameObject* Follow(GameObject* holder, std::string_view path,
                   const std::vector<GameObject*>& roots) {
    // An empty path yields the holder itself. Where siblings share a name, the first match wins.
    Transform* at = holder->transform();
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        at = nullptr;
        for (GameObject* root : roots) {
            if (root->name() == head) {
                at = root->transform();
                break;
            }
        }
        // For "/Root/Child" the head is "Root" and "Child" is left to walk. The npos test matters
        // because npos + 1 wraps to 0, which would keep the whole path and repeat its last step
        // forever.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    while (at != nullptr && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (step == "..") {
            at = at->parent();
        } else if (step != "." && !step.empty()) {
            Transform* next = nullptr;
            for (Transform* child : at->children()) {
                if (child->name() == step) {
                    next = child;
                    break;
                }
            }
            at = next;
        }
    }
    return at != nullptr ? at->gameObject() : nullptr;
}

// Escapes character by character, so an inserted "~" is not escaped again: "a/b~c" becomes
// "a~1b~0c".
void AppendPointerToken(std::string& pointer, std::string_view key) {
    for (char c : key) {
        if (c == '~') {
            pointer += "~0";
        } else if (c == '/') {
            pointer += "~1";
        } else {
            pointer += c;
        }
    }
}

}  // namespace

ReadContext::ReadContext(AssetStore* store, std::string assetPath, std::filesystem::path file,
                         std::string displayFile)
    : store_(store),
      assetPath_(std::move(assetPath)),
      file_(std::move(file)),
      displayFile_(std::move(displayFile)) {}

void ReadContext::Error(std::string_view pointer, std::string_view message) {
    std::string line = pointer.empty()
                           ? fmt::format("{0}: {1}", displayFile_, message)
                           : fmt::format("{0}: {1}: {2}", displayFile_, pointer, message);
    // Logged before the move, which leaves the string unspecified.
    Log::Error(line);
    errors_.push_back(std::move(line));
}

std::optional<std::string> ReadContext::ReadText() {
    // Sized once and read in one go: start-up reads every file of the content.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    bool read = fd >= 0 && ::fstat(fd, &status) == 0;
    std::string text;
    if (read) {
        // One byte more than its size, so the end shows without a read of its own.
        text.resize(static_cast<size_t>(status.st_size) + 1);
        size_t got = 0;
        // For a 10-byte file the buffer holds 11: the first read gives 10, the next asks for 1 and
        // gets 0, which ends the loop without doubling the buffer.
        while (true) {
            // A read into no space would return 0 and pass for the end of the file, so there must
            // be room before each call.
            if (got == text.size()) {
                text.resize(text.size() * 2);  // grown since it was sized
            }
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // Zero is the end of the file; a negative count is a real failure, as
                // interruptions were retried above.
                read = n == 0;
                break;
            }
            got += static_cast<size_t>(n);
        }
        // Cuts the unused zero bytes, which would otherwise reach the parser.
        text.resize(got);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (!read) {
        Error("", "cannot be read");
        return std::nullopt;
    }
    return text;
}

std::optional<Json> ReadContext::ReadJson() {
    std::optional<std::string> text = ReadText();
    // ReadText has already reported the failure, so a second error here would count it twice.
    if (!text) {
        return std::nullopt;
    }
    std::string error;
    std::optional<Json> json = JsonText::Parse(*text, error);
    if (!json) {
        Error("", error);
    }
    return json;
}

void ReadContext::DeferReference(GameObject* holder, std::string path, std::string pointer,
                                 std::string wanted, Assign assign) {
    pending_.push_back(
        Pending{holder, std::move(path), std::move(pointer), std::move(wanted), std::move(assign)});
}

void ReadContext::ResolveReferences(const std::vector<GameObject*>& roots) {
    // A failed reference does not stop the rest, so one load shows them all. The setter gets a
    // non-null target and must not defer further references, since that would grow the list under
    // this loop.
    for (Pending& reference : pending_) {
        GameObject* target = Follow(reference.holder, reference.path, roots);
        if (target == nullptr) {
            Error(reference.pointer, fmt::format("no object at \"{0}\"", reference.path));
        } else if (!reference.assign(target)) {
            Error(reference.pointer,
                  fmt::format("\"{0}\" has no {1}", reference.path, reference.wanted));
        }
    }
    pending_.clear();
}

// Built for every field read, error or not: plain appends, no formatting.
std::string ReadContext::Child(std::string_view pointer, std::string_view key) {
    // The reserve covers the slash and an unescaped key; each escape adds one character.
    // Child("/a", "x/y") gives "/a/x~1y".
    std::string child;
    child.reserve(pointer.size() + key.size() + 1);
    child.append(pointer);
    child += '/';
    if (key.find_first_of("~/") == std::string_view::npos) {
        child.append(key);
    } else {
        AppendPointerToken(child, key);
    }
    return child;
}

std::string ReadContext::Child(std::string_view pointer, size_t index) {
    std::string child;
    // Eight characters hold the slash and an index of up to seven digits; a longer one just
    // reallocates.
    child.reserve(pointer.size() + 8);
    child.append(pointer);
    child += '/';
    child += std::to_string(index);
    return child;
}

}  // namespace engine
