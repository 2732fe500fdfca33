#include "driver/TextContrast.h"

#include "platform/ui/FocusOrder.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/PaintedTexts.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

namespace kivo {

namespace {

constexpr double kNormal = 4.5;
constexpr double kLarge = 3.0;

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb rgb)
{
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isLarge(const QFont& font)
{
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    return points >= 18 || (font.bold() && points >= 14);
}

QString nameOf(const QWidget* view)
{
    QString name = view->objectName();
    for (const QWidget* up = view->parentWidget(); name.isEmpty() && up != nullptr; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) {
            name = up->objectName() + QStringLiteral(" > ") + QString::fromLatin1(view->metaObject()->className());
        }
    }
    return name;
}

// A text view's text, and how to take it away and give it back without a
// signal that the screen would act on.
struct Text {
    QString shown;
    std::function<void(const QString&)> set;
};

Text textOf(QWidget* view)
{
    if (auto* label = qobject_cast<QLabel*>(view)) {
        return {label->text(), [label](const QString& t) { label->setText(t); }};
    }
    if (auto* field = qobject_cast<QLineEdit*>(view)) {
        // Typed text is the customer's; the placeholder is the kiosk's.
        if (!field->text().isEmpty()) {
            return {};
        }
        return {field->placeholderText(), [field](const QString& t) { field->setPlaceholderText(t); }};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(view)) {
        return {button->text(), [button](const QString& t) { button->setText(t); }};
    }
    return {};
}

// The contrast of the text's ink: the strongest tenth of the pixels it
// changes, against the same pixels without it; 0 when it changes none.
double inkContrast(const QImage& with, const QImage& without)
{
    std::vector<double> contrasts;
    for (int y = 0; y < with.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        for (int x = 0; x < with.width(); ++x) {
            if ((a[x] & 0xffffff) != (b[x] & 0xffffff)) {
                contrasts.push_back(ratio(a[x], b[x]));
            }
        }
    }
    if (contrasts.empty()) {
        return 0;
    }
    std::sort(contrasts.begin(), contrasts.end(), std::greater<>());
    const std::size_t core = std::max<std::size_t>(1, contrasts.size() / 10);
    return contrasts[core / 2];
}

// What lies behind a text a widget draws itself, which cannot be drawn
// without it: the colour most of its box's pixels have (the ink covers less
// of a line's box than the ground round it).
QRgb groundOf(const QImage& box)
{
    std::unordered_map<QRgb, int> counts;
    QRgb ground = 0;
    int most = 0;
    for (int y = 0; y < box.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(box.constScanLine(y));
        for (int x = 0; x < box.width(); ++x) {
            const int count = ++counts[line[x] & 0xffffff];
            if (count > most) {
                most = count;
                ground = line[x] & 0xffffff;
            }
        }
    }
    return ground;
}

QString lowLine(const QString& name, const QString& text, double measured, double needed)
{
    return QStringLiteral("%1 \"%2\": %3:1, needs %4:1")
        .arg(name, text.simplified())
        .arg(measured, 0, 'f', 2)
        .arg(needed, 0, 'f', 1);
}

// The texts a widget draws itself: each text's colour against its ground.
void checkPainted(QWidget* canvas, QWidget* view, const PaintedTexts& painted, QStringList& low)
{
    for (const PaintedTexts::Text& text : painted.paintedTexts()) {
        const QRect area = QRect(view->mapTo(canvas, text.box.topLeft()), text.box.size()) & canvas->rect();
        if (area.isEmpty() || text.text.trimmed().isEmpty()) {
            continue;
        }
        const QImage box = canvas->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        const double measured = ratio(text.colour.rgb(), groundOf(box));
        const double needed = isLarge(text.font) ? kLarge : kNormal;
        if (measured + 0.005 < needed) {
            low << lowLine(nameOf(view), text.text, measured, needed);
        }
    }
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    return ratio(a.rgb(), b.rgb());
}

QStringList lowContrastTexts(QWidget* canvas)
{
    QStringList low;
    if (canvas == nullptr) {
        return low;
    }
    QWidget* scope = FocusOrder::scope(canvas);
    for (QWidget* view : scope->findChildren<QWidget*>()) {
        // A control that cannot be used now (a print button without a
        // printer) is drawn faint on purpose and needs no contrast.
        if (!view->isVisibleTo(canvas) || view->size().isEmpty() || qobject_cast<FocusRing*>(view) != nullptr ||
            !view->isEnabled()) {
            continue;
        }
        if (const auto* painted = dynamic_cast<const PaintedTexts*>(view)) {
            checkPainted(canvas, view, *painted, low);
            continue;
        }
        Text text = textOf(view);
        if (text.shown.trimmed().isEmpty() || !text.set) {
            continue;
        }
        const QRect area = QRect(view->mapTo(canvas, QPoint(0, 0)), view->size()) & canvas->rect();
        if (area.isEmpty()) {
            continue;
        }
        // Drawn now, without waiting for a layout to follow the empty text.
        const QImage with = canvas->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        text.set(QString());
        const QImage without = canvas->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        text.set(text.shown);
        if (with.size() != without.size()) {
            continue;
        }
        const double measured = inkContrast(with, without);
        const double needed = isLarge(view->font()) ? kLarge : kNormal;
        if (measured > 0 && measured + 0.005 < needed) {
            low << lowLine(nameOf(view), text.shown, measured, needed);
        }
    }
    return low;
}

}  // namespace kivo
