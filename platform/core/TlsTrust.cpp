/*
 * Resolves the shop's CA file and joins its certificates to the system's for one libcurl handle.
 * extraCaFile() yields the path that applyTo() takes. With no path, or no certificate in the file,
 * applyTo() returns before it changes the handle.
 */
#include "platform/core/TlsTrust.h"

#include "platform/core/Configuration.h"
#include "platform/core/Logging.h"
#include "util/InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kivo {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QString TlsTrust::extraCaFile(const QVariantMap& configuration)
{
    const QString configured = configuration.value(Configuration::kCaFile).toString().trimmed();
    if (configured.isEmpty()) {
        return {};
    }
    // A relative "shop.pem" becomes "shop.pem" inside the configuration directory.
    return QFileInfo(configured).isAbsolute() ? configured
                                              : QDir(InstallLayout::configurationDirectory()).filePath(configured);
}

void TlsTrust::applyTo(const CurlLibrary& curl, CURL* easy, const QString& extraCaFile)
{
    const QString& extraPath = extraCaFile;
    if (extraPath.isEmpty()) {
        return;
    }
    const QByteArray extra = readAll(extraPath);
    // A file that cannot be opened reads as empty and so ends up here as well.
    if (!extra.contains("-----BEGIN CERTIFICATE-----")) {
        qCWarning(lcPlatform, "The CA file %s (ca_file) holds no readable certificate; only the system's are trusted",
                  qUtf8Printable(extraPath));
        return;
    }
    // libcurl takes one bundle: the system's, with the shop's appended.
    char* systemPath = nullptr;
    curl.easy_getinfo(easy, CURLINFO_CAINFO, &systemPath);
    QByteArray bundle = systemPath != nullptr ? readAll(QString::fromLocal8Bit(systemPath)) : QByteArray();
    // Keeps the first BEGIN line on a line of its own if the system's bundle lacks a final
    // newline.
    bundle += '\n';
    bundle += extra;
    // CURL_BLOB_COPY makes libcurl take its own copy, since `bundle` is gone when this returns.
    curl_blob blob{bundle.data(), static_cast<size_t>(bundle.size()), CURL_BLOB_COPY};
    curl.easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
}

}  // namespace kivo
