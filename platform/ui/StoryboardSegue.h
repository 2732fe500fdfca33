#pragma once

#include <QString>

namespace kivo {

class ViewController;

// One run of a named segue: its identifier, the screen it leaves and the
// screen it opens. Handed to the source's prepareForSegue().
//
// Ownership: borrows both screens; lives only for the call.
//
// Threads: the main thread only, like every widget.
class StoryboardSegue {
public:
    StoryboardSegue(QString identifier, ViewController* source, ViewController* destination);

    QString identifier() const;
    ViewController* sourceViewController() const;
    ViewController* destinationViewController() const;

    // The destination as a given screen class; null when it is another one.
    template <typename T>
    T* destination() const
    {
        return dynamic_cast<T*>(destination_);
    }

private:
    QString identifier_;
    ViewController* source_;
    ViewController* destination_;
};

}  // namespace kivo
