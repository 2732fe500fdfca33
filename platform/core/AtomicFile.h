#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {

// Who may read a file the kiosk writes. Files that hold customer or staff data
// (the settings with the service token, day files, analytics) are the
// owner's alone; catalogues and pictures may be read by others. The mode is
// set explicitly, so the process's umask never widens or narrows it.
enum class FileAccess { OwnerOnly, Shared };

// Writes one file so that readers only ever see the old file or the complete
// new one. The content goes to a temporary file beside the target; commit()
// publishes it by renaming it over the target only after every write, the
// flush to disk and the close have succeeded. Any failure (a full disk, a
// size limit, an I/O error) removes the temporary file and leaves the target
// as it was; the reason is kept for the caller to log or report, once.
//
// Ownership: the writer owns its temporary file; destroying a writer that was
// not committed removes it. Not thread-safe: one thread uses one writer.
// Threads: one writer belongs to one thread (it is not thread-safe).
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path, FileAccess access = FileAccess::OwnerOnly);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file; false with errorString() set on failure.
    bool open();
    // Appends bytes; false once any write has failed (later calls do nothing).
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // Drops what was written so far and starts the content again (a resumed
    // download whose source changed); false once anything has failed.
    bool restart();
    // Flushes the temporary file to disk and closes it, without publishing.
    // commit() does this itself; callers that must do something between the
    // last write and the rename (remove a stale journal) call it first.
    bool flush();
    // Publishes the file. False, with the temporary file removed and the
    // target untouched, when anything before or the rename failed.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();

    qint64 bytesWritten() const { return written_; }
    QString path() const { return path_; }
    // The unpublished file, for a check of what was written before commit().
    QString temporaryPath() const { return tempPath_; }
    // Why the last step failed, naming the file; null while nothing failed.
    QString errorString() const { return error_; }

private:
    bool fail(const char* step);

    const QString path_;
    const FileAccess access_;
    QString tempPath_;
    QString error_;
    int fd_ = -1;
    qint64 written_ = 0;
    bool flushed_ = false;
    bool done_ = false;
};

class AtomicFile {
public:
    // Writes `data` whole to `path` through an AtomicFileWriter. Returns a
    // null string on success, otherwise the reason (nothing was published).
    static QString write(const QString& path, const QByteArray& data, FileAccess access = FileAccess::OwnerOnly);

    // Moves a file that cannot be read out of the way as "<name>.unreadable"
    // (or ".unreadable.2" and so on, never over one moved aside before), so
    // that nothing overwrites it and staff can look at it. Returns the new
    // path, or a null string when it could not be moved.
    static QString moveAside(const QString& path);

    // Removes the temporary files that writers killed part-way left in
    // `folder` (a catalogue's can be as large as the catalogue). Call only
    // while no writer runs, as at launch. Returns how many were removed.
    static int removeLeftovers(const QString& folder);
    static const QString kUnreadableSuffix;  // ".unreadable"
};

}  // namespace kivo
