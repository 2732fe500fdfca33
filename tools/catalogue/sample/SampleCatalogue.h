#pragma once

// The demo catalogue generator: writes a complete catalogue database with
// invented brands and fragrances in four languages. The output depends only on
// the options: the same seed and size give the same bytes.

#include <QString>
#include <QtGlobal>

namespace kivo::sample {

struct SampleOptions {
    int fragrances = 3000;
    quint64 seed = 1;
};

// The default seed of the catalogue that ships in the bundle.
inline constexpr quint64 kBundleSeed = 20261;

// Writes the catalogue to `path`, replacing any file there. Returns an empty
// string on success, otherwise a one-line reason (and leaves no partial file).
QString writeSampleCatalogue(const QString& path, const SampleOptions& options);

// The picture file names that the catalogue gives a fragrance (the values of
// its medium_image and large_image columns).
QString mediumImageName(qint64 fragranceId);
QString largeImageName(qint64 fragranceId);

// Upper-cased search text: the names as given, plus their forms without
// accents, so that a customer typing without accents still finds them.
QString searchText(const QStringList& names);

}  // namespace kivo::sample
