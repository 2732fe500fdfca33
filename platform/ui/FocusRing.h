#pragma once

#include <QPointer>
#include <QWidget>

namespace kivo {

// The keypad's focus ring: a frame drawn round the focused element, over
// everything on the canvas. It is two rings, black outside and yellow inside,
// so one of them stands out by more than 3:1 from any ground, light or dark.
// It never takes touches.
//
// Ownership: a child of the canvas it is drawn on.
// Threads: main thread only.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 6;  // both rings together, in points

    explicit FocusRing(QWidget* canvas);

    // Draws the ring round `target` (hidden for null), following it as it
    // moves or resizes.
    void track(QWidget* target);
    QWidget* target() const { return target_; }

    static QColor innerColor();
    static QColor outerColor();

    // How often the ring has been painted (the benchmark's mark).
    quint64 paintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> target_;
    quint64 paints_ = 0;
};

}  // namespace kivo
