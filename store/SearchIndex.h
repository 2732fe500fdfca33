#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

struct sqlite3;

namespace kivo {

// The searches' index, kept in a file of its own beside the catalogue (the
// catalogue itself is never written): trigram full-text indexes of each
// fragrance's two search texts, each brand's search text and each
// ingredient's four names; each row's place in the orders its search lists
// in (fragrances and ingredients by base, French, Dutch and German name,
// brands and brand groups by name; ties by id), beside a copy of the texts
// its search's LIKE reads; and each family's list, in the order of the
// kiosk's own statement for it, with its size, and each style's the same
// way. The file carries a stamp of the catalogue rows and schema it was
// built from, so a replaced or edited catalogue is noticed and indexed again.
//
// The index only narrows and orders: a search still applies its own LIKE to
// every candidate, so the rows it gives are exactly those of the plain query.
//
// Ownership: owns the one build thread and its own SQLite connections; the
// shared catalogue connection is only borrowed, to attach the finished file.
// Threads: start() and stop() on any thread (DatabaseHelper calls them under
// its lock); the build runs on its own thread and attaches through `attach`.
class SearchIndex {
public:
    // The schema name the index file is attached under on the catalogue
    // connection.
    static constexpr const char* kSchema = "kivo_search";

    SearchIndex() = default;
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;
    ~SearchIndex();

    // The index file of a catalogue: "<catalogue>-search" beside it.
    static QString pathFor(const QString& cataloguePath);

    // Stops any running build, then checks the index of `cataloguePath` at
    // `indexPath` on the build thread, builds it again when it is missing or
    // stale, and calls `attach` with the index's path once it is ready (not
    // at all when it cannot be built). `attach` must not wait for anything
    // the caller of stop() may hold: it returns false when it could not take
    // what it needs, and is called again a moment later.
    void start(const QString& cataloguePath, const QString& indexPath, std::function<bool(const QString&)> attach);
    // Stops the build thread, if any, and waits for it.
    void stop();

    // What ensure() found.
    enum class Check {
        Failed,     // the catalogue cannot be indexed (no fragrance table, a language column missing), or cancelled
        Unchanged,  // the catalogue file is the one the index was made from, unwritten since: no row read
        Confirmed,  // the file changed, its indexed rows and schema did not (their digest is the index's)
        Built,      // the index was missing or stale and is built anew
    };
    // Makes sure `indexPath` holds the current index of the catalogue
    // `cataloguePath`, building it when needed (through a temporary file, so
    // no half-built index is ever found). The stamp (SearchIndexStamp) is
    // checked by the file's identity first, by the digest of its rows when
    // that is not the same.
    static Check ensure(const QString& cataloguePath, const QString& indexPath, const std::atomic<bool>& cancel);

    // The full-text query that finds every row whose search texts could
    // match the LIKE pattern `pattern`: each trigram of each run of three or
    // more characters between its wildcards, all required. Empty when the
    // pattern has no such run (the index cannot narrow it).
    static QString matchExpression(const QString& pattern);

private:
    std::thread thread_;
    std::atomic<bool> cancel_{false};
};

}  // namespace kivo
