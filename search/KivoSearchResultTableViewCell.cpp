#include "search/KivoSearchResultTableViewCell.h"

#include "platform/ui/ConstraintLayout.h"
#include "util/Fonts.h"

namespace kivo {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QFont& font, const char* colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
    return label;
}

}  // namespace

KivoSearchResultTableViewCell::KivoSearchResultTableViewCell(QWidget* parent) : TableViewCell(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    resultLabel_ = makeLabel(this, "resultLabel", Fonts::helveticaNeue(21), "#1c1c1e");
    brandLabel_ = makeLabel(this, "brandLabel", Fonts::helveticaNeueLight(15), "#4a4a4f");
    stockedLabel_ = makeLabel(this, "stockedLabel", Fonts::avenirHeavy(17), "#7a1f2b");
    stockedLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const QHash<QString, QWidget*> views{{QStringLiteral("resultLabel"), resultLabel_},
                                         {QStringLiteral("brandLabel"), brandLabel_},
                                         {QStringLiteral("stockedLabel"), stockedLabel_}};
    ConstraintLayout* layout = ConstraintLayout::of(this);
    layout->addConstraints(QStringLiteral("H:|-40-[resultLabel]-16-[stockedLabel(60)]-40-|"), views);
    layout->addConstraints(QStringLiteral("H:|-40-[brandLabel]-16-[stockedLabel]"), views);
    layout->addConstraints(QStringLiteral("V:|-9-[resultLabel(26)]-2-[brandLabel(20)]"), views);
    layout->addConstraints(QStringLiteral("V:|-0-[stockedLabel]-0-|"), views);
}

KivoSearchResultTableViewCell::~KivoSearchResultTableViewCell() = default;

void KivoSearchResultTableViewCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    brandLabel_->setText(QString());
}

}  // namespace kivo
