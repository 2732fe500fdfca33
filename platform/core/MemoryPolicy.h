#pragma once

namespace kivo {

// How the kiosk's memory allocator behaves over weeks of running.
//
// The C library gives every thread that allocates its own arena. Transfers
// run on the HTTP client's worker, pictures are checked on the missing-picture
// thread, screens and their pictures live on the main thread; memory that one
// thread allocates and another frees stays behind in half-used arenas, and a
// kiosk driven through its screens grew by about 1.5 KB per visit to the home
// screen without a single object leaking. Two arenas keep the memory of
// popped screens and finished transfers in use for the next ones; the kiosk's
// few threads hardly contend for them.
class MemoryPolicy {
public:
    // Call first in main(), before any thread starts.
    static void applyForLongRun();
};

}  // namespace kivo
