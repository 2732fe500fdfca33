#include "platform/ui/TextScale.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

// The widget's own font (as its code set it, or as it inherited it from the
// application), and the font it shows at the scale.
constexpr const char* kOwnFont = "kivoOwnFont";
constexpr const char* kScaledFont = "kivoScaledFont";

qreal sizeOf(const QFont& font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

// Whether the widget and all above it take the application's font: then
// nothing above it is scaled for it to inherit.
bool inheritsApplicationFont(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_SetFont)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TextScale::TextScale(QObject* parent) : QObject(parent) {}

TextScale::~TextScale()
{
    if (filtering_ && qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

int TextScale::linesHeight(const QWidget* view, int lines, int atLeast)
{
    const QFontMetricsF metrics(view->font());
    const qreal needed = std::max(metrics.height(), metrics.lineSpacing()) * lines;
    return std::max(atLeast, static_cast<int>(std::ceil(needed)));
}

qreal TextScale::scaleOf(const QWidget* widget)
{
    const QVariant own = widget->property(kOwnFont);
    const qreal before = own.isValid() ? sizeOf(own.value<QFont>()) : 0;
    return before > 0 ? sizeOf(widget->font()) / before : 1.0;
}

QFont TextScale::scaledFont(const QFont& font, qreal scale)
{
    QFont scaled(font);
    if (font.pointSizeF() > 0) {
        scaled.setPointSizeF(font.pointSizeF() * scale);
    } else if (font.pixelSize() > 0) {
        scaled.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * scale)));
    }
    return scaled;
}

void TextScale::setValue(qreal scale)
{
    const qreal value = scale > kNormal ? kLarge : kNormal;
    if (value == value_) {
        return;
    }
    value_ = value;
    // Fonts set and widgets shown are watched only while the scale is not 1.
    const bool filter = value_ != kNormal && qApp != nullptr;
    if (filter != filtering_) {
        filtering_ = filter;
        if (filter) {
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    }
    applyToWindow();
    emit changed(value_);
}

void TextScale::setCanvas(QWidget* canvas)
{
    canvas_ = canvas;
    applyToWindow();
}

void TextScale::scale(QWidget* widget, const QFont& own)
{
    QFont font = value_ == kNormal ? own : scaledFont(own, value_);
    // Every attribute the widget's own, so that a parent's font never
    // reaches into it.
    font.setResolveMask(QFont::AllPropertiesResolved);
    applying_ = true;
    widget->setProperty(kOwnFont, own);
    widget->setProperty(kScaledFont, font);
    widget->setFont(font);
    applying_ = false;
}

void TextScale::applyToWindow()
{
    if (!canvas_) {
        return;
    }
    QWidget* window = canvas_->window();
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    QList<QWidget*> changed;
    for (QWidget* widget : widgets) {
        const QVariant own = widget->property(kOwnFont);
        if (own.isValid()) {
            scale(widget, own.value<QFont>());
        } else if (value_ != kNormal &&
                   (widget->testAttribute(Qt::WA_SetFont) || inheritsApplicationFont(widget))) {
            scale(widget, widget->font());
        } else {
            continue;
        }
        changed.append(widget);
    }
    if (changed.isEmpty()) {
        return;
    }
    // Widgets that place their children by hand do it on a resize: each is
    // told its size again, the innermost first, so that every view is placed
    // round texts of the new size.
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        QWidget* widget = *it;
        QResizeEvent resize(widget->size(), widget->size());
        QCoreApplication::sendEvent(widget, &resize);
    }
}

bool TextScale::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Polish && type != QEvent::FontChange) || applying_ || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    const QVariant scaled = widget->property(kScaledFont);
    if (type == QEvent::Polish) {
        // A widget shown for the first time that kept the application's
        // font, or set its own before the scale changed.
        if (!scaled.isValid() && (widget->testAttribute(Qt::WA_SetFont) || inheritsApplicationFont(widget))) {
            scale(widget, widget->font());
        }
        return false;
    }
    // A font the widget's code set (an inherited one reaches no widget
    // scaled here, and one the parent passes on is the parent's scale).
    if (!widget->testAttribute(Qt::WA_SetFont) || (scaled.isValid() && scaled.value<QFont>() == widget->font())) {
        return false;
    }
    // The scaled font this one may have been made from: the widget's own,
    // else the one it inherited.
    const QWidget* from = widget;
    if (!scaled.isValid()) {
        from = widget->parentWidget();
        while (from != nullptr && !from->property(kScaledFont).isValid()) {
            from = from->parentWidget();
        }
    }
    QFont own = widget->font();
    if (from != nullptr && sizeOf(own) == sizeOf(from->property(kScaledFont).value<QFont>())) {
        // Made from the scaled font (with letter spacing, say): its own
        // size is the one before scaling.
        const QFont before = from->property(kOwnFont).value<QFont>();
        if (before.pointSizeF() > 0) {
            own.setPointSizeF(before.pointSizeF());
        } else if (before.pixelSize() > 0) {
            own.setPixelSize(before.pixelSize());
        }
    }
    scale(widget, own);
    return false;
}

}  // namespace kivo
