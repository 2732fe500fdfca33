#include "screenbase/Labels.h"

#include "platform/ui/Palette.h"

namespace kivo {

QLabel* makeCaption(QWidget* parent, const QString& name, const QFont& font, const QString& styleSheet)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(styleSheet);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* makePaletteLabel(QWidget* parent, const QString& name, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    setPaletteColor(label, QPalette::WindowText, colour);
    return label;
}

}  // namespace kivo
