#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace kivo {

// Sets one colour role of a widget's own palette, keeping its other colours.
inline void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace kivo
