#pragma once

// The sample catalogues the scale benchmarks run on, made by the sample
// generator (as `kivo-catalogue sample --fragrances N` makes them) once and
// kept under the build folder, so a second run does not make them again.

#include <QString>

namespace kivo::bench {

// The folder the catalogues are kept in: "scale-catalogues" beside the
// build's programs folder.
QString scaleCatalogueFolder();

// The sample catalogue of `fragrances` fragrances, made when it is not there
// yet; empty (with a message on standard error) when it cannot be made.
QString scaleCatalogue(int fragrances);

}  // namespace kivo::bench
