#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace kivo {

// What the printed page of a fragrance shows: the details page's content,
// in the customer's language, with the shop's branding.
struct FragrancePrintContent {
    struct NoteGroup {
        QString title;  // "Top notes", "Accords", ...
        QStringList names;
    };
    struct Suggestion {
        QString name;
        QString brand;
    };

    QString name;
    QString information;  // "brand • year • family • note"
    QString markers;      // "New", "Online only"
    QString genderImage;  // the gender icon's picture name; empty: none
    QString story;
    QImage bottle;  // the fragrance's picture; null: none
    QList<NoteGroup> notes;
    QString suggestionsTitle;  // "You may also like"
    QList<Suggestion> suggestions;
    // The shop: the picture "share_brand_image" names (absent: none) and the
    // shop's name from "retailer".
    QString brandImage;
    QString retailer;
};

// Draws the printed page of a fragrance: a portrait A4 sheet on white, dark
// text, the fragrance's picture kept, the shop's branding at the head and
// its name at the foot. The page is drawn at print resolution, so text and
// pictures stay sharp, and it carries little ink: no screen's dark ground.
// Everything runs on the calling thread (the main thread: fonts and
// pictures).
class FragrancePrintPage {
public:
    // The sheet in points (A4 portrait) and the default resolution.
    static constexpr qreal kWidthPt = 595.28;
    static constexpr qreal kHeightPt = 841.89;
    static constexpr int kPixelsPerInch = 300;

    static QImage render(const FragrancePrintContent& content, int pixelsPerInch = kPixelsPerInch);
};

}  // namespace kivo
