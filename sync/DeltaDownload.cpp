/*
 * Fetches a catalogue delta into a file, patches a copy of the installed database with it and
 * passes the result on for installation. download() only starts the transfer; its response handler
 * picks the expected digest, lets patchInstalled() build and check the copy, then calls
 * DownloadAgent::installDownloaded(). A null QString stands for success from step to step, and the
 * first reason that is not null is what the completion receives. The steps work on fixed file
 * names in the documents folder, so only one run may be under way at a time.
 */
#include "sync/DeltaDownload.h"

#include "platform/core/Documents.h"
#include "platform/core/NetworkActivity.h"
#include "store/CatalogueCheck.h"
#include "store/CatalogueDelta.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueUpdate.h"
#include "sync/DownloadAgent.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace kivo {

const QString DeltaDownload::kDeltaFileName = QStringLiteral("catalogueDelta.patchset");
const QString DeltaDownload::kPatchedFileName = QStringLiteral("patchedDatabase.sqlite");

namespace {

// Header names are matched without regard to case, as HTTP requires. A missing header gives an
// empty array, on which download() uses the digest of the update report instead.
QByteArray headerOf(const HttpResponse& response, const QByteArray& name)
{
    for (const auto& [key, value] : response.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// Patches a copy of the installed catalogue and, when it is the newest one,
// publishes it as newDatabase.sqlite; null or the reason it was not.
QString patchInstalled(const QString& digest)
{
    QFile deltaFile(Documents::filePath(DeltaDownload::kDeltaFileName));
    if (!deltaFile.open(QIODevice::ReadOnly)) {
        return QStringLiteral("the delta cannot be read: %1").arg(deltaFile.errorString());
    }
    const QByteArray patchset = deltaFile.readAll();
    deltaFile.close();
    const QString patched = Documents::filePath(DeltaDownload::kPatchedFileName);
    if (const QString error = CatalogueDelta::apply(DatabaseHelper::databasePath(), patchset, patched);
        !error.isNull()) {
        return error;
    }
    QString failure;
    // The rename comes last, so newDatabase.sqlite is replaced only by a copy that passed both
    // checks. On POSIX, std::rename() also replaces a file already there, which QFile::rename()
    // would refuse to do.
    if (CatalogueDelta::contentDigest(patched) != digest) {
        failure = QStringLiteral("the patched catalogue's content digest is not the service's");
    } else if (const CatalogueVerdict verdict = CatalogueCheck::check(patched); !verdict.accepted) {
        failure = QStringLiteral("the patched catalogue fails the acceptance check: %1").arg(verdict.reason);
    } else if (std::rename(QFile::encodeName(patched).constData(),
                           QFile::encodeName(Documents::filePath(CatalogueUpdate::kDownloadFileName)).constData()) !=
               0) {
        failure = QStringLiteral("the patched catalogue cannot be put in place");
    }
    // After a successful rename nothing is left under this name and the call has no effect; after
    // a failed check it clears the rejected copy away.
    QFile::remove(patched);
    return failure;
}

}  // namespace

DeltaDownload::DeltaDownload(QVariantMap configuration) : configuration_(std::move(configuration)) {}

void DeltaDownload::download(const CatalogueOffer& offer, Completion completion)
{
    HttpRequest request;
    request.url = CatalogueService(configuration_).urlForPath(CatalogueService::kDownloadDeltaPath) +
                  QStringLiteral("?from_ms=%1").arg(offer.installedMs.value_or(0));
    CatalogueService::authorise(request);
    request.bodyFile = Documents::filePath(kDeltaFileName);
    request.maxBodyBytes = DownloadAgent(configuration_).maxCatalogueBytes();
    request.compression = Compression::Offered;
    request.resume = Resume::FromBreak;
    NetworkActivity::transferStarted();
    QElapsedTimer timer;
    timer.start();
    HttpClient::shared().send(std::move(request), [digest = offer.digest, timer, completion = std::move(completion)](
                                                      const HttpResponse& response) {
        QString failure;
        if (response.error) {
            failure = QStringLiteral("the delta download failed: %1").arg(response.error->description);
        } else if (response.status != 200) {
            failure = QStringLiteral("the delta download answered %1").arg(response.status);
        } else {
            const QByteArray answered = headerOf(response, "Catalogue-Digest");
            failure = patchInstalled(answered.isEmpty() ? digest : QString::fromLatin1(answered));
        }
        // Removed on success and failure alike, before the completion can start the whole
        // download.
        QFile::remove(Documents::filePath(kDeltaFileName));
        if (failure.isNull()) {
            // The time is taken before the installation begins, so it covers the transfer, the
            // patching and the checks.
            DownloadAgent::installDownloaded(Documents::filePath(CatalogueUpdate::kDownloadFileName), timer.elapsed());
        }
        if (completion) {
            completion(failure);
        }
        // Comes after the completion: a whole download started there as the fallback has already
        // called transferStarted() by now.
        NetworkActivity::transferEnded();
    });
}

}  // namespace kivo
