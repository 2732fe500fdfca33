/*
 * Replaces files by writing a temporary sibling and renaming it over the target. A writer goes
 * through open(), any number of write() calls and commit(), which flushes first if that was not
 * done; fd_, flushed_ and done_ record how far it got. Failing system calls end in fail(), which
 * keeps the reason and cancels the writer for good. AtomicFile wraps this sequence in one call and
 * adds helpers for stray temporary files and unreadable ones.
 */
#include "platform/core/AtomicFile.h"

#include "util/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo {

const QString AtomicFile::kUnreadableSuffix = QStringLiteral(".unreadable");

namespace {

// OwnerOnly gives mode 0600, Shared gives 0644.
mode_t modeFor(FileAccess access)
{
    return access == FileAccess::OwnerOnly ? (S_IRUSR | S_IWUSR) : (S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
}

// Makes the rename itself durable; a folder that cannot be synced (some file
// systems refuse) costs only that guarantee, not the file.
void syncFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const QString& path, FileAccess access) : path_(path), access_(access) {}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!done_) {
        cancel();
    }
}

bool AtomicFileWriter::fail(const char* step)
{
    // Must come first: the string building and the cleanup below can change errno. The constant
    // false result lets callers write "return fail(...)".
    const int code = errno;
    error_ = QStringLiteral("could not write %1 (%2): %3")
                 .arg(QFileInfo(path_).fileName(), QLatin1String(step), systemErrorText(code));
    cancel();
    return false;
}

bool AtomicFileWriter::open()
{
    // Opening twice keeps the current file; a writer that was committed or cancelled cannot be
    // opened again.
    if (fd_ >= 0 || done_) {
        return fd_ >= 0;
    }
    // Placed in the target's folder because rename() cannot cross file systems. mkostemp()
    // replaces the six X in this buffer, so afterwards it holds the real name.
    QByteArray pattern = QFile::encodeName(path_) + ".tmp-XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        done_ = true;
        return fail("create");
    }
    tempPath_ = QFile::decodeName(pattern);
    // fchmod is not filtered by the umask, so the mode is exactly the one asked for.
    if (::fchmod(fd_, modeFor(access_)) != 0) {
        return fail("chmod");
    }
    return true;
}

bool AtomicFileWriter::restart()
{
    if (fd_ < 0 || flushed_ || !error_.isNull()) {
        return false;
    }
    // Truncating does not move the write position; without the seek the next write would leave a
    // gap of zero bytes at the start.
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
        return fail("truncate");
    }
    written_ = 0;
    return true;
}

bool AtomicFileWriter::write(const char* data, qint64 size)
{
    if (fd_ < 0 || flushed_) {
        if (error_.isNull()) {
            error_ = QStringLiteral("could not write %1: not open").arg(QFileInfo(path_).fileName());
        }
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("write");
        }
        if (n == 0) {
            // A zero return leaves errno unset, and fail() builds its message from errno.
            errno = ENOSPC;
            return fail("write");
        }
        data += n;
        size -= n;
        written_ += n;
    }
    return true;
}

bool AtomicFileWriter::flush()
{
    // Lets commit() follow an explicit flush() without syncing a closed descriptor.
    if (flushed_) {
        return true;
    }
    if (fd_ < 0) {
        if (error_.isNull()) {
            error_ = QStringLiteral("could not write %1: not open").arg(QFileInfo(path_).fileName());
        }
        return false;
    }
    // Some file systems report a lack of space only when the data reaches the
    // disk, so both the sync and the close are checked.
    if (::fsync(fd_) != 0) {
        return fail("fsync");
    }
    const int fd = fd_;
    // Cleared before close() because a failed close may already have released the number; cancel()
    // would otherwise close it again and could hit a file another thread has just opened.
    fd_ = -1;
    if (::close(fd) != 0) {
        return fail("close");
    }
    flushed_ = true;
    return true;
}

bool AtomicFileWriter::commit()
{
    if (done_) {
        return false;
    }
    if (!flush()) {
        return false;
    }
    if (std::rename(QFile::encodeName(tempPath_).constData(), QFile::encodeName(path_).constData()) != 0) {
        return fail("rename");
    }
    // Set only after the rename, so that the destructor leaves a published writer alone.
    done_ = true;
    syncFolder(path_);
    return true;
}

// Resets each resource as it releases it, so repeated calls, as from fail() and then the owner,
// find nothing left to do.
void AtomicFileWriter::cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(QFile::encodeName(tempPath_).constData());
        tempPath_.clear();
    }
    done_ = true;
}

QString AtomicFile::write(const QString& path, const QByteArray& data, FileAccess access)
{
    AtomicFileWriter writer(path, access);
    if (writer.open() && writer.write(data) && writer.commit()) {
        return {};
    }
    return writer.errorString();
}

int AtomicFile::removeLeftovers(const QString& folder)
{
    // The names mkostemp gives: "<name>.tmp-" and six letters or digits.
    static const QRegularExpression pattern(QStringLiteral("\\.tmp-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        // "day.json.tmp-a1B2c3" matches, "day.json.tmp-a1B2" does not. A file that cannot be
        // deleted is not counted.
        if (pattern.match(name).hasMatch() && QFile::remove(dir.filePath(name))) {
            ++removed;
        }
    }
    return removed;
}

QString AtomicFile::moveAside(const QString& path)
{
    QString target = path + kUnreadableSuffix;
    // Tries ".unreadable", then ".unreadable.2" up to ".unreadable.999"; if all of them exist the
    // file stays where it is and the result is null.
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n) {
        target = path + kUnreadableSuffix + QLatin1Char('.') + QString::number(n);
    }
    if (QFileInfo::exists(target) || !QFile::rename(path, target)) {
        return {};
    }
    return target;
}

}  // namespace kivo
