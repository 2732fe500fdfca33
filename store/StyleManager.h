#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>
#include <QString>

namespace kivo {

// The query service for fragrance styles, and the names of the picture
// resources that stand for each style. Names follow the stored user language.
class StyleManager : public QueryServiceOf<StyleManager> {
public:
    // The style of a fragrance (the last of its style rows); null without one.
    FragranceStylePtr styleForFragrance(const Fragrance& fragrance);
    // Every style, in row order.
    QList<FragranceStylePtr> findAllStyles();
    // The style with this id and its base-language name; null when absent.
    FragranceStylePtr findStyle(qint64 styleId);

    // The button picture resource of a style ("button_fresh"); null for a
    // style id without one.
    static QString imageForStyle(const FragranceStyle& style);
    // The header picture resource of a style ("header_fresh"); null for a
    // style id without one.
    static QString headerImageForStyle(const FragranceStyle& style);
};

}  // namespace kivo
