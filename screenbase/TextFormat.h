#pragma once

#include <QString>

namespace kivo {

// Fills the one placeholder of a localized format ("WELCOME TO %@",
// "© %d Kivo") with `argument`. The placeholder is the first of "%@", "%d",
// "%i", "%ld", "%lu", "%u" or "%1"; "%%" stands for "%". A format without a
// placeholder comes back as it is, so a missing translation never loses text
// or shows a stray marker.
QString formatText(const QString& format, const QString& argument);

}  // namespace kivo
