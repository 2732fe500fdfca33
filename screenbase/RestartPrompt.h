#pragma once

#include <QString>

namespace kivo {

// "Database Updated": the prompt that a newly installed catalogue needs a
// restart, whose "OK" ends the process at once with the status
// ExitRequest::CatalogueReplaced (the application object carries it out).
// The home screen shows it when a catalogue has been replaced, and so does
// the staff panel, which may be open when no home screen is loaded.
//
// Threads: show() from any thread (the replaced notification arrives on the
// thread that installed the catalogue); the alert is shown from the main
// thread.
class RestartPrompt {
public:
    static const QString kTitle;    // "Database Updated"
    static const QString kMessage;

    // Shows the prompt once per replacement: the prompt already on screen or
    // already waiting is not shown again. While another alert shows, the
    // prompt waits for it to close, since alerts are not stacked.
    static void show();
};

}  // namespace kivo
