/*
 * Turns a completed request into an outcome, held in one slot per peer and mirrored to a JSON
 * file. Noting always updates the slot, but rewrites the file only on a change or once the last
 * write is old enough. Reading prefers the slot and falls back to the file, so a process that has
 * made no request of its own reports what another one wrote. One mutex guards the slots and the
 * write time.
 */
#include "sync/LastContact.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Documents.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace kivo {

namespace {

constexpr qint64 kRewriteSeconds = 60;

struct Record {
    QMutex mutex;
    std::optional<LastContact::Outcome> service;
    std::optional<LastContact::Outcome> images;
    // Time of the last successful write; invalid until there is one, so the first outcome noted
    // always goes to the file.
    QDateTime written;
};

Record& record()
{
    static Record shared;
    return shared;
}

QString peerKey(LastContact::Peer peer)
{
    return peer == LastContact::Peer::CatalogueService ? QStringLiteral("catalogue_service")
                                                        : QStringLiteral("image_server");
}

QJsonObject toJson(const LastContact::Outcome& outcome)
{
    QJsonObject object{{"answered", outcome.answered},
                       {"status", outcome.status},
                       {"at", outcome.at.toString(Qt::ISODate)}};
    if (!outcome.error.isEmpty()) {
        object.insert("error", outcome.error);
    }
    return object;
}

}  // namespace

QString LastContact::filePath()
{
    return Documents::filePath(QStringLiteral("last-contact.json"));
}

void LastContact::note(Peer peer, const HttpResponse& response)
{
    Outcome outcome;
    outcome.answered = !response.error.has_value();
    // A transport failure forces the status to 0, whatever the response carries.
    outcome.status = outcome.answered ? response.status : 0;
    outcome.error = response.error ? response.error->description : QString();
    outcome.at = QDateTime::currentDateTimeUtc();

    Record& shared = record();
    QMutexLocker lock(&shared.mutex);
    std::optional<Outcome>& slot = peer == Peer::CatalogueService ? shared.service : shared.images;
    // The error text does not count as a change: a timeout followed by a refused connection is
    // status 0 both times.
    const bool changed = !slot || slot->ok() != outcome.ok() || slot->status != outcome.status;
    slot = outcome;
    // A 200 written at 10:00:00 and repeated at 10:00:40 stays in memory only; repeated at
    // 10:01:00 it is written.
    if (!changed && shared.written.isValid() && shared.written.secsTo(outcome.at) < kRewriteSeconds) {
        return;
    }
    QJsonObject file;
    if (shared.service) {
        file.insert(peerKey(Peer::CatalogueService), toJson(*shared.service));
    }
    if (shared.images) {
        file.insert(peerKey(Peer::ImageServer), toJson(*shared.images));
    }
    if (AtomicFile::write(filePath(), QJsonDocument(file).toJson(QJsonDocument::Compact)).isNull()) {
        shared.written = outcome.at;
    }
}

std::optional<LastContact::Outcome> LastContact::last(Peer peer)
{
    {
        Record& shared = record();
        QMutexLocker lock(&shared.mutex);
        const std::optional<Outcome>& slot = peer == Peer::CatalogueService ? shared.service : shared.images;
        if (slot) {
            return slot;
        }
    }
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // A broken file or an absent peer falls through as an empty object.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object().value(peerKey(peer)).toObject();
    if (object.isEmpty()) {
        return std::nullopt;
    }
    Outcome outcome;
    outcome.answered = object.value("answered").toBool();
    outcome.status = object.value("status").toInt();
    outcome.error = object.value("error").toString();
    outcome.at = QDateTime::fromString(object.value("at").toString(), Qt::ISODate);
    return outcome;
}

void LastContact::reset()
{
    Record& shared = record();
    QMutexLocker lock(&shared.mutex);
    shared.service.reset();
    shared.images.reset();
    shared.written = {};
}

}  // namespace kivo
