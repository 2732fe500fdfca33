#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <cstdio>

namespace kivo {

// The analytics hits that wait to be sent, kept on disk so that a crash, a
// power cut or a kiosk without network loses none of them.
//
// Files: `path` holds one hit a line, "<sequence number> <payload>", each
// appended and flushed to the disk before append() returns, so a power cut
// loses at most the hit being written (its torn line is dropped at the next
// load). `path`.sent holds the sequence number of the last hit the server
// accepted, replaced atomically; lines up to it are skipped at load and
// removed from `path` from time to time by an atomic rewrite. Whatever the
// moment of a crash, no accepted hit is sent again and no waiting hit is lost.
//
// The queue is bounded: beyond `limit` waiting hits, the oldest are dropped
// (a tenth of the bound at a time) and the number dropped is logged.
//
// Ownership: owns its files while it lives; thread-safe.
// Threads: any thread; the queue serialises its own uses.
class AnalyticsQueue {
public:
    struct Hit {
        qint64 sequence = 0;
        QByteArray payload;  // one line: no newline inside
    };

    AnalyticsQueue(const QString& path, int limit);
    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    // False when the hit could not be written (it is then not queued).
    bool append(const QByteArray& payload);
    // The oldest waiting hits, at most `count`.
    QList<Hit> oldest(int count) const;
    // The server accepted every hit up to `sequence`: they are never sent again.
    void acknowledge(qint64 sequence);
    int size() const;
    // Hits dropped at the bound since this queue was opened.
    qint64 dropped() const;
    QString path() const { return path_; }

private:
    void load();
    bool writeAcknowledged(qint64 sequence);
    void compactLocked();
    bool openForAppend();

    const QString path_;
    const int limit_;
    mutable QMutex mutex_;
    QList<Hit> waiting_;
    qint64 acknowledged_ = 0;
    qint64 nextSequence_ = 1;
    qint64 linesOnDisk_ = 0;  // lines in the file, accepted ones included
    qint64 dropped_ = 0;
    std::FILE* file_ = nullptr;
};

}  // namespace kivo
