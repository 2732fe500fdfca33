#pragma once

#include <functional>

namespace kivo {

// Runs `work` on the main (GUI) thread's event loop, later. Called on the main
// thread it still queues, so the caller's frame finishes first. Without an
// application object the work runs at once on the calling thread.
void runOnMain(std::function<void()> work);

// True on the thread that owns the application object.
bool isMainThread();

}  // namespace kivo
