#pragma once

#include <QString>

namespace kivo::bench {

// Writes a catalogue of `fragrances` fragrances and about a tenth as many
// brands to `path`, with names made from scent words (so that terms such as
// "rose" match a realistic share of rows), translations in three languages
// (some left NULL) and every fragrance column filled. The same seed gives
// the same file.
bool writeBenchCatalogue(const QString& path, int fragrances, unsigned seed = 42);

}  // namespace kivo::bench
