#pragma once

#include <memory>

namespace lawnkeep {

class RunLimit;

// The browser owns the frame loop: it calls back once per display refresh and nothing may
// block, so each callback runs one frame of the app's loop without resting after it. Saves go
// to the browser's persistent storage as soon as each one is written.
class WebLoop {
public:
    // Hands the frames to the browser. Does not return: the page keeps the game running until
    // the game quits, which saves what it keeps and tells the page.
    static void Run(std::unique_ptr<RunLimit> limit);

private:
    static void Frame(void* running);
    static void CopySavesToBrowserStorage();
};

}  // namespace lawnkeep
