#include "platform/core/AnalyticsQueue.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Logging.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace kivo {

namespace {

// The file is compacted once this many accepted lines have piled up in it.
constexpr qint64 kCompactAfter = 500;

bool flushToDisk(std::FILE* file)
{
    return std::fflush(file) == 0 && ::fdatasync(fileno(file)) == 0;
}

}  // namespace

AnalyticsQueue::AnalyticsQueue(const QString& path, int limit) : path_(path), limit_(std::max(10, limit))
{
    QMutexLocker lock(&mutex_);
    load();
}

AnalyticsQueue::~AnalyticsQueue()
{
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void AnalyticsQueue::load()
{
    QFile sent(path_ + QStringLiteral(".sent"));
    if (sent.open(QIODevice::ReadOnly)) {
        acknowledged_ = sent.readAll().trimmed().toLongLong();
    }
    nextSequence_ = acknowledged_ + 1;

    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray content = file.readAll();
    file.close();
    qsizetype start = 0;
    qsizetype complete = 0;  // bytes up to the end of the last whole line
    while (start < content.size()) {
        const qsizetype end = content.indexOf('\n', start);
        if (end < 0) {
            break;  // a torn line: the hit being written when the power went
        }
        const QByteArray line = content.mid(start, end - start);
        start = end + 1;
        complete = start;
        ++linesOnDisk_;
        const qsizetype space = line.indexOf(' ');
        bool ok = false;
        const qint64 sequence = space > 0 ? line.left(space).toLongLong(&ok) : 0;
        if (!ok) {
            continue;
        }
        nextSequence_ = std::max(nextSequence_, sequence + 1);
        if (sequence > acknowledged_) {
            waiting_.append(Hit{sequence, line.mid(space + 1)});
        }
    }
    if (complete < content.size()) {
        qCWarning(lcPlatform, "analytics queue: dropped a hit cut off by an interruption");
        ::truncate(QFile::encodeName(path_).constData(), complete);
    }
}

bool AnalyticsQueue::openForAppend()
{
    if (file_ != nullptr) {
        return true;
    }
    // Owner-only, whatever the umask: the hits tell what the shop's customers
    // looked at.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::fchmod(fd, 0600);
    file_ = ::fdopen(fd, "a");
    if (file_ == nullptr) {
        ::close(fd);
        return false;
    }
    return true;
}

bool AnalyticsQueue::append(const QByteArray& payload)
{
    QMutexLocker lock(&mutex_);
    if (payload.contains('\n') || !openForAppend()) {
        qCWarning(lcPlatform, "analytics queue: could not write a hit to %s", qUtf8Printable(path_));
        return false;
    }
    const qint64 sequence = nextSequence_;
    const QByteArray line = QByteArray::number(sequence) + ' ' + payload + '\n';
    struct stat before {};
    const bool sized = ::fstat(fileno(file_), &before) == 0;
    if (std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), file_) !=
            static_cast<std::size_t>(line.size()) ||
        !flushToDisk(file_)) {
        qCWarning(lcPlatform, "analytics queue: could not write a hit to %s", qUtf8Printable(path_));
        // The line may be half there (a full disk): cut it off, so that the
        // next hit starts a line of its own.
        std::fclose(file_);
        file_ = nullptr;
        if (sized) {
            ::truncate(QFile::encodeName(path_).constData(), before.st_size);
        }
        return false;
    }
    ++nextSequence_;
    ++linesOnDisk_;
    waiting_.append(Hit{sequence, payload});

    if (waiting_.size() > limit_) {
        const int drop = std::max(1, limit_ / 10) + static_cast<int>(waiting_.size() - limit_) - 1;
        const qint64 last = waiting_[drop - 1].sequence;
        if (writeAcknowledged(std::max(acknowledged_, last))) {
            waiting_.erase(waiting_.begin(), waiting_.begin() + drop);
            dropped_ += drop;
            qCWarning(lcPlatform, "analytics queue full (%d hits): dropped the %d oldest", limit_, drop);
        }
    }
    if (linesOnDisk_ - waiting_.size() >= kCompactAfter) {
        compactLocked();
    }
    return true;
}

QList<AnalyticsQueue::Hit> AnalyticsQueue::oldest(int count) const
{
    QMutexLocker lock(&mutex_);
    // Deep copies: the sender reads them on its own thread while appends
    // here go on, so nothing is shared between the two.
    QList<Hit> out;
    out.reserve(std::min<qsizetype>(count, waiting_.size()));
    for (qsizetype i = 0; i < waiting_.size() && i < count; ++i) {
        out.append(Hit{waiting_[i].sequence, QByteArray(waiting_[i].payload.constData(), waiting_[i].payload.size())});
    }
    return out;
}

void AnalyticsQueue::acknowledge(qint64 sequence)
{
    QMutexLocker lock(&mutex_);
    if (sequence <= acknowledged_ || !writeAcknowledged(sequence)) {
        return;
    }
    const auto firstWaiting =
        std::find_if(waiting_.begin(), waiting_.end(), [sequence](const Hit& hit) { return hit.sequence > sequence; });
    waiting_.erase(waiting_.begin(), firstWaiting);
    if (waiting_.isEmpty() || linesOnDisk_ - waiting_.size() >= kCompactAfter) {
        compactLocked();
    }
}

int AnalyticsQueue::size() const
{
    QMutexLocker lock(&mutex_);
    return static_cast<int>(waiting_.size());
}

qint64 AnalyticsQueue::dropped() const
{
    QMutexLocker lock(&mutex_);
    return dropped_;
}

bool AnalyticsQueue::writeAcknowledged(qint64 sequence)
{
    const QString failure = AtomicFile::write(path_ + QStringLiteral(".sent"), QByteArray::number(sequence) + '\n');
    if (!failure.isNull()) {
        qCWarning(lcPlatform, "analytics queue: could not record the sent hits: %s", qUtf8Printable(failure));
        return false;
    }
    acknowledged_ = sequence;
    return true;
}

// Rewrites the file with the waiting hits only. The rewrite replaces the file
// atomically, and the .sent file stays valid for either version.
void AnalyticsQueue::compactLocked()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    AtomicFileWriter rewritten(path_);
    bool ok = rewritten.open();
    for (qsizetype i = 0; ok && i < waiting_.size(); ++i) {
        ok = rewritten.write(QByteArray::number(waiting_[i].sequence) + ' ' + waiting_[i].payload + '\n');
    }
    if (ok && rewritten.commit()) {
        linesOnDisk_ = waiting_.size();
    } else {
        // The old file stays: longer, but right, since .sent says what was sent.
        qCWarning(lcPlatform, "analytics queue: could not compact: %s", qUtf8Printable(rewritten.errorString()));
    }
}

}  // namespace kivo
