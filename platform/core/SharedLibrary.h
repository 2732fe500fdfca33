#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {

// A library opened when a feature first needs it rather than at start-up:
// dlopen of its versioned soname ("libcurl.so.4"), and its entry points read
// into a typed table with resolve(). A library that is missing, or lacks an
// entry point, leaves the error that says so, for the feature to report.
//
// Ownership: a library once opened stays loaded until the process ends, as a
// linked one would (its exit handlers and the threads it started may still
// refer to it), so nothing here closes it.
// Threads: any thread; one object is filled on one thread, then only read.
class SharedLibrary {
public:
    // Opens `soname` now; error() says when it could not.
    explicit SharedLibrary(const char* soname);

    // Points `entry` at the library's `name`; null (and the error noted) when
    // the library has none by that name.
    template <typename Function>
    void resolve(Function*& entry, const char* name)
    {
        // POSIX guarantees that a dlsym result converts to a function pointer.
        entry = reinterpret_cast<Function*>(symbol(name));
    }

    // Empty when the library opened and every entry point asked for was there;
    // else one line: "libcurl.so.4: cannot open shared object file: ...".
    const QString& error() const { return error_; }
    bool isLoaded() const { return error_.isEmpty(); }

    // `table` (entry points and an `error` text) as it was filled when every
    // entry resolved; else an empty one, every entry null, whose `error` says
    // why: half a table is no table.
    template <typename Table>
    Table checked(Table table) const
    {
        if (!isLoaded()) {
            table = Table();
            table.error = error_;
        }
        return table;
    }

private:
    void* symbol(const char* name);

    QByteArray soname_;
    void* handle_ = nullptr;
    QString error_;
};

// Logs once per library that `feature` cannot work, and why.
void reportUnavailableLibrary(const char* feature, const QString& why);

// The table of one library: made by `open` on the first call, once per
// process, and kept to its end; one that could not be made is logged then.
template <typename Table>
const Table& openOnce(Table (*open)(), const char* feature)
{
    static const Table table = [open, feature] {
        Table made = open();
        if (!made.isLoaded()) {
            reportUnavailableLibrary(feature, made.error);
        }
        return made;
    }();
    return table;
}

}  // namespace kivo
