// The search list's rows, drawn by their own painter: pixel for pixel what
// the row of three labels showed, texts as written, at a larger text scale
// taller rows whose lines all fit, and measured like labels by the tour's
// check of texts that do not fit.

#include "driver/ClippedText.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/TableViewCell.h"
#include "screenbase/Labels.h"
#include "search/KivoSearchResultRowPainter.h"
#include "search/KivoSearchResultTableViewCell.h"
#include "util/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace kivo {
namespace {

using Row = KivoSearchResultRowPainter::Row;

// The row as it was built from labels: name, brand and markers in palette
// labels laid out by the same rules.
class LabelRow : public TableViewCell {
public:
    // Fonts, colours and distances here are the reference the painter is compared with, so a
    // deliberate change to the painter's look has to be made here too.
    explicit LabelRow(const Row& row)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        auto* name = makePaletteLabel(this, QStringLiteral("resultLabel"), Fonts::helveticaNeue(21),
                                      QColor(0x1c, 0x1c, 0x1e));
        auto* brand = makePaletteLabel(this, QStringLiteral("brandLabel"), Fonts::helveticaNeueLight(15),
                                       QColor(0x4a, 0x4a, 0x4f));
        auto* marks = makePaletteLabel(this, QStringLiteral("stockedLabel"), Fonts::avenirHeavy(17),
                                       QColor(0x7a, 0x1f, 0x2b));
        marks->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ConstraintLayout* layout = ConstraintLayout::of(this);
        // In a row 1024 wide the name gets 1024 - 40 - 16 - 60 - 40 = 868, and the markers start
        // at 924.
        layout->addConstraints(QStringLiteral("H:|-40-[resultLabel]-16-[stockedLabel(60)]-40-|"));
        // The markers' width and right margin are already fixed by the line above, so the brand
        // ends where the name does.
        layout->addConstraints(QStringLiteral("H:|-40-[brandLabel]-16-[stockedLabel]"));
        // The name takes 9 to 35 and the brand 37 to 57, which leaves 7 free below in a row of 64.
        layout->addConstraints(QStringLiteral("V:|-9-[resultLabel(26)]-2-[brandLabel(20)]"));
        layout->addConstraints(QStringLiteral("V:|-0-[stockedLabel]-0-|"));
        name->setText(row.name);
        brand->setText(row.brand);
        marks->setText(row.marks);
    }
};

// Draws a row of either kind in the given size and touch state, so that the two images can be
// compared.
QImage rendered(QWidget& row, const QSize& size, bool highlighted)
{
    row.resize(size);
    if (auto* cell = qobject_cast<ReusableCell*>(&row)) {
        cell->setHighlighted(highlighted);
    }
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. One common ground makes whatever a row leaves unpainted
    // equal in both images.
    image.fill(QColor(0xe6, 0xe6, 0xe6));
    row.render(&image);
    return image;
}

TEST(SearchResultRowTest, RowsLookAsTheirRowOfLabelsDidWithTheirTextsAsWritten)
{
    struct Case {
        const char* name;
        Row row;
    };
    const Case cases[] = {
        {"fragrance, limited and discontinued", {"Rose Absolue", "Maison Lumière", "LD"}},
        {"accents above capitals", {"Émeraude Öl", "Crème de Noël Süß", "D"}},
        {"markup shown as written", {"<b>Bold</b> &amp; <i>x</i>", "<br>", "L"}},
        {"a name wider than its line", {QString(60, QLatin1Char('W')), QString(90, QLatin1Char('m')), {}}},
        {"a brand or an ingredient: name only", {"Vanilla", {}, {}}},
    };
    const KivoSearchResultRowPainter painter;
    // The label row has no height of its own to offer, so the expected 64 is stated here before
    // the painter's height is used for both rows.
    EXPECT_EQ(painter.rowHeight(), 64);
    for (const Case& c : cases) {
        for (const bool highlighted : {false, true}) {
            KivoSearchResultTableViewCell cell(painter);
            cell.setRow(c.row);
            LabelRow labels(c.row);
            const QSize size(1024, painter.rowHeight());
            // QImage compares by content, so one differing pixel fails the case. Both rows have
            // the same size and touch state, which leaves the drawing as the only difference.
            EXPECT_EQ(rendered(cell, size, highlighted), rendered(labels, size, highlighted))
                << c.name << (highlighted ? ", touched" : "");
        }
    }
}

TEST(SearchResultRowTest, ALargerTextScaleMakesTallerRowsWhoseLinesAllFit)
{
    KivoSearchResultRowPainter painter;
    // Accents above capitals and the tails of g, j, p, q and y stretch the ink both ways, so a
    // line box that is too tight shows up.
    const Row row{"Émeraude Öl gjpqy", "Ärmelkanal Ölmühle gjpqy", "LD"};
    const auto linesFit = [&row](const KivoSearchResultRowPainter& p) {
        const QList<KivoSearchResultRowPainter::Text> texts = p.texts(row, 1024);
        EXPECT_EQ(texts.size(), 3);
        int previousBottom = 0;
        for (const auto& text : texts) {
            const QFontMetricsF metrics(text.font);
            // The line's ink, vertically centred as it is drawn, inside its
            // box and the row; the name and brand lines do not overlap.
            const QRectF ink = metrics.tightBoundingRect(text.text);
            // Half the height left over by the font goes above the line, then the ascent leads
            // down to the baseline. In a box at 9 of height 26, a font of height 24 and ascent 18
            // would have its baseline at 9 + 1 + 18 = 28.
            const qreal baseline = text.box.top() + (text.box.height() - metrics.height()) / 2 + metrics.ascent();
            EXPECT_GE(baseline + ink.top(), text.box.top() - 0.5) << text.text.toStdString();
            // bottom() is taken as the last row of pixels, one short of the box's edge; the 1.5 is
            // that one plus the half pixel also allowed at the top.
            EXPECT_LE(baseline + ink.bottom(), text.box.bottom() + 1.5) << text.text.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(text.text), text.box.width() + 0.5) << text.text.toStdString();
            EXPECT_GE(text.box.top(), 0);
            EXPECT_LE(text.box.bottom(), p.rowHeight() - 1);
            // Only the left-aligned name and brand are stacked. The markers stand in a column
            // beside them, so comparing their top with the line before would be wrong.
            if (text.alignment & Qt::AlignLeft) {
                EXPECT_GE(text.box.top(), previousBottom);
                previousBottom = text.box.bottom() + 1;
            }
        }
    };
    linesFit(painter);
    const int normal = painter.rowHeight();
    painter.setTextScale(1.5);
    EXPECT_EQ(painter.textScale(), 1.5);
    // For the normal height of 64 this asks for at least 89.6; exact scaling would give 96, so
    // some rounding is allowed.
    EXPECT_GE(painter.rowHeight(), normal * 1.4);
    linesFit(painter);
    // A scale that means nothing is the normal one.
    painter.setTextScale(0);
    EXPECT_EQ(painter.rowHeight(), normal);
}

TEST(SearchResultRowTest, TheTextsARowDrawsAreMeasuredLikeLabelsForClipping)
{
    struct Case {
        const char* name;
        qreal scale;
        Row row;
        int height;  // 0: the painter's row height
        bool clipped;
    };
    const Case cases[] = {
        {"fits", 1.0, {"Rose Absolue", "Maison Lumière", "LD"}, 0, false},
        {"a name wider than its line", 1.0, {QString(60, QLatin1Char('W')), "Maison Lumière", {}}, 0, true},
        {"large text in its taller row", 1.5, {"Émeraude Öl", "Crème de Noël Süß", "LD"}, 0, false},
        {"large text in a row of the normal height", 1.5, {"Émeraude Öl", "Crème de Noël Süß", "LD"}, 64, true},
    };
    for (const Case& c : cases) {
        KivoSearchResultRowPainter painter;
        painter.setTextScale(c.scale);
        QWidget canvas;
        // The canvas owns the cell and is declared after the painter, so the cell is gone before
        // the painter it was given.
        auto* cell = new KivoSearchResultTableViewCell(painter, &canvas);
        cell->setObjectName(QStringLiteral("row"));
        cell->setGeometry(0, 0, 1024, c.height > 0 ? c.height : painter.rowHeight());
        cell->setRow(c.row);
        // The canvas is taller than the row, so the row's own height decides what is clipped.
        canvas.resize(1024, 200);
        const QStringList clipped = clippedTexts(&canvas);
        EXPECT_EQ(!clipped.isEmpty(), c.clipped) << c.name << ": " << clipped.join(QLatin1Char('\n')).toStdString();
        if (!clipped.isEmpty()) {
            // The report begins with the object name set above, which ties the finding to this
            // row.
            EXPECT_TRUE(clipped.first().startsWith(QStringLiteral("row \""))) << clipped.first().toStdString();
        }
    }
}

}  // namespace
}  // namespace kivo
