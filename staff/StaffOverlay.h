#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QFrame;
class QLabel;
class QPushButton;

namespace kivo {

// The common ground of the staff screens: a layer over the whole canvas that
// dims the kiosk below and takes every touch, with a box in the kiosk's own
// style (deep plum and gold) in its middle. It closes itself when it is left
// untouched for its idle time; a key of the keypad counts as a touch.
//
// Ownership: a child of the host (the canvas) while it shows; deletes itself
// (deleteLater) when it closes.
// Threads: main thread only, like every widget.
class StaffOverlay : public QWidget {
    Q_OBJECT
public:
    StaffOverlay(QWidget* host, const QString& name, std::chrono::milliseconds idle);

    // Closes the layer: emits closed() and deletes it later.
    void close();
    // The idle time after which it closes itself; restarted by every touch
    // and every key pressed in its window.
    void setIdleTime(std::chrono::milliseconds idle);
    std::chrono::milliseconds idleTime() const;

signals:
    void closed();
    void closedUntouched();

protected:
    QFrame* box() const { return box_; }
    QLabel* makeLabel(const QString& name, const QString& text, int size, const QColor& colour);
    QPushButton* makeButton(const QString& name, const QString& text, bool primary);
    void touched();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> host_;
    QFrame* box_ = nullptr;
    QTimer idle_;
    bool closing_ = false;
};

}  // namespace kivo
