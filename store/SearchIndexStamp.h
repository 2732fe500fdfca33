#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace kivo {

// What tells whether a search index was made from a catalogue as it is now.
// The digest of every row and of the schema the index is made from decides,
// but reading it is a pass over the whole catalogue. So the index also keeps
// the identity the catalogue file had when it was digested: device, inode,
// size and change time of the file and of its write-ahead log. A catalogue
// with the same identity is the same file, unwritten since: every write, and
// every file renamed over it, moves the change time, which no program can set
// back. An identity is only trusted when the file had been still for a while
// before it was taken (kSettledMs): two writes within one tick of the file
// system's clock could otherwise leave the change time where it was.
//
// Threads: any; the index's build thread calls it.
class SearchIndexStamp {
public:
    // How long a catalogue must have been unchanged for its identity to be kept.
    static constexpr qint64 kSettledMs = 1000;

    // A catalogue file's identity, and whether it may be kept.
    struct Identity {
        QByteArray key;  // empty when the file cannot be read
        bool settled = false;
    };
    // What an index file holds of its catalogue: the digest and the identity
    // (either empty when the file has none).
    struct Stored {
        QByteArray digest;
        QByteArray identity;
    };

    // The identity of the catalogue at `cataloguePath` as it is now, for an
    // index of `layout` (an index file of another layout never matches).
    static Identity identityOf(const QString& cataloguePath, const char* layout);

    // A digest of every column the index is made from, and of the schema and
    // statistics that decide the queries' plans; empty when the catalogue
    // cannot be read. `layout` names the index file's layout, so an index
    // of another layout never matches.
    static QByteArray digestOf(sqlite3* catalogue, const char* layout);

    // What the index file at `indexPath` was stamped with.
    static Stored storedIn(const QString& indexPath);
    // Writes the stamp into an index file: `digest` and `identity` (left
    // out when empty) into its table `meta`.
    static bool write(sqlite3* index, const QByteArray& digest, const QByteArray& identity);
    // Keeps `identity` in the finished index file at `indexPath`, beside the
    // digest it holds; false when the file cannot be written.
    static bool keepIdentity(const QString& indexPath, const QByteArray& identity);
};

}  // namespace kivo
