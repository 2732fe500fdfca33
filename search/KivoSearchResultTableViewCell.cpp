#include "search/KivoSearchResultTableViewCell.h"

#include "platform/ui/ConstraintLayout.h"
#include "screenbase/Labels.h"
#include "util/Fonts.h"

namespace kivo {

namespace {

// Plain labels coloured through their palette: the list is repainted on
// every keystroke, and a style sheet per label would make each row slow to
// paint.
QLabel* makeLabel(QWidget* parent, const char* name, const QFont& font, const QColor& colour)
{
    QLabel* label = makePaletteLabel(parent, QString::fromLatin1(name), font, colour);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAutoFillBackground(false);
    return label;
}

}  // namespace

KivoSearchResultTableViewCell::KivoSearchResultTableViewCell(QWidget* parent) : TableViewCell(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    resultLabel_ = makeLabel(this, "resultLabel", Fonts::helveticaNeue(21), QColor(0x1c, 0x1c, 0x1e));
    brandLabel_ = makeLabel(this, "brandLabel", Fonts::helveticaNeueLight(15), QColor(0x4a, 0x4a, 0x4f));
    stockedLabel_ = makeLabel(this, "stockedLabel", Fonts::avenirHeavy(17), QColor(0x7a, 0x1f, 0x2b));
    stockedLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ConstraintLayout* layout = ConstraintLayout::of(this);
    layout->addConstraints(QStringLiteral("H:|-40-[resultLabel]-16-[stockedLabel(60)]-40-|"));
    layout->addConstraints(QStringLiteral("H:|-40-[brandLabel]-16-[stockedLabel]"));
    layout->addConstraints(QStringLiteral("V:|-9-[resultLabel(26)]-2-[brandLabel(20)]"));
    layout->addConstraints(QStringLiteral("V:|-0-[stockedLabel]-0-|"));
}

KivoSearchResultTableViewCell::~KivoSearchResultTableViewCell() = default;

void KivoSearchResultTableViewCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    brandLabel_->setText(QString());
}

}  // namespace kivo
