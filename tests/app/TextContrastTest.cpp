// The tour's contrast measure on a canvas of known colours: what it reports
// and what it leaves alone.
#include "driver/TextContrast.h"

#include "platform/ui/PaintedTexts.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// The object name is what tells these labels apart in a report, because every label carries the
// same text. The canvas owns them. The height of pixels + 16 keeps the rows clear of each other:
// the 32 pixel label at top 80 ends at 128, just before the next one at 130.
QLabel* label(QWidget* canvas, const char* name, const QColor& colour, int pixels, bool bold, int top)
{
    auto* view = new QLabel(QStringLiteral("Velvet Dusk Soleil"), canvas);
    view->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    view->setFont(font);
    // QColor::name() gives the #rrggbb form a style sheet reads. The label's own sheet sets only
    // the text colour, so the canvas's white background rule still reaches it.
    view->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    view->setGeometry(10, top, 380, pixels + 16);
    return view;
}

// A row that draws its two texts itself on a pale ground, as the search list's
// rows do.
class PaintedRow : public QWidget, public PaintedTexts {
public:
    PaintedRow(QWidget* parent, QColor ground, QList<Text> texts)
        : QWidget(parent), ground_(ground), texts_(std::move(texts))
    {
    }
    // The same list drives paintEvent, so the texts reported to the measure and the texts on
    // screen cannot differ.
    QList<Text> paintedTexts() const override { return texts_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The ground has to go down before the texts, or it would cover them.
        painter.fillRect(rect(), ground_);
        for (const Text& text : texts_) {
            painter.setFont(text.font);
            painter.setPen(text.colour);
            painter.drawText(text.box, int(text.alignment), text.text);
        }
    }

private:
    QColor ground_;
    QList<Text> texts_;
};

}  // namespace

TEST(TextContrast, TextsAWidgetDrawsItselfAreMeasuredAgainstTheirGround)
{
    QWidget canvas;
    canvas.resize(400, 100);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(15);
    // On #f2f2f2, #999999 is 2.54:1 and #555555 6.7:1.
    auto* row = new PaintedRow(&canvas, QColor(0xf2, 0xf2, 0xf2),
                               {{QStringLiteral("Rose Absolue"), font, QColor(0x55, 0x55, 0x55), QRect(10, 5, 300, 20),
                                 Qt::AlignLeft | Qt::AlignVCenter},
                                {QStringLiteral("Maison Lumière"), font, QColor(0x99, 0x99, 0x99), QRect(10, 30, 300, 20),
                                 Qt::AlignLeft | Qt::AlignVCenter}});
    row->setObjectName(QStringLiteral("row"));
    // The text boxes are in the row's own coordinates: with the row at y 20, the box at y 30 lies
    // at y 50 on the canvas.
    row->setGeometry(0, 20, 400, 60);
    canvas.show();

    const QStringList low = lowContrastTexts(&canvas);
    const QString all = low.join(u'\n');
    // Both texts are small, so 6.7:1 passes the 4.5:1 need and only the 2.54:1 line is listed.
    ASSERT_EQ(low.size(), 1) << all.toStdString();
    EXPECT_TRUE(low[0].startsWith(QStringLiteral("row \"Maison Lumière\": 2.54"))) << all.toStdString();
}

TEST(TextContrast, FaintTextIsFoundAndLargeOrDisabledTextHasItsOwnNeed)
{
    QWidget canvas;
    canvas.resize(400, 400);
    canvas.setStyleSheet(QStringLiteral("background: white;"));
    // #aaaaaa on white is 2.3:1, #737373 4.7:1, #949494 3.0:1.
    label(&canvas, "faint", QColor(0xaa, 0xaa, 0xaa), 15, false, 0);
    label(&canvas, "readable", QColor(0x73, 0x73, 0x73), 15, false, 40);
    // The next three share one grey, 3.03:1 on white. That is too little for small text but enough
    // for large text, and 19 pixels counts as large only because it is bold.
    label(&canvas, "largeGrey", QColor(0x94, 0x94, 0x94), 32, false, 80);
    label(&canvas, "smallGrey", QColor(0x94, 0x94, 0x94), 15, false, 130);
    label(&canvas, "boldGrey", QColor(0x94, 0x94, 0x94), 19, true, 170);
    auto* unusable = new QPushButton(QStringLiteral("Print"), &canvas);
    unusable->setObjectName(QStringLiteral("disabledButton"));
    unusable->setStyleSheet(QStringLiteral("color: #cccccc; background: white; border: none;"));
    unusable->setGeometry(10, 220, 120, 40);
    // At about 1.6:1 this caption would be the faintest of all; being disabled is what keeps it
    // out of the list.
    unusable->setEnabled(false);
    canvas.show();

    const QStringList low = lowContrastTexts(&canvas);
    const QString all = low.join(u'\n');
    ASSERT_EQ(low.size(), 2) << all.toStdString();
    EXPECT_TRUE(low[0].startsWith(QStringLiteral("faint \"Velvet Dusk Soleil\": 2.3"))) << all.toStdString();
    EXPECT_TRUE(low[0].endsWith(QStringLiteral("needs 4.5:1"))) << all.toStdString();
    EXPECT_TRUE(low[1].startsWith(QStringLiteral("smallGrey "))) << all.toStdString();
    // The measure leaves every text as it was.
    EXPECT_EQ(canvas.findChild<QLabel*>(QStringLiteral("faint"))->text(), QStringLiteral("Velvet Dusk Soleil"));
    EXPECT_EQ(unusable->text(), QStringLiteral("Print"));

    EXPECT_NEAR(contrastRatio(QColor(0xaa, 0xaa, 0xaa), Qt::white), 2.32, 0.01);
    // The ends of the scale: (1 + 0.05) / (0 + 0.05) = 21, from the relative luminances of white
    // and black.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.001);
}
