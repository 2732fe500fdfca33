#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;

namespace kivo {

// The kiosk's window. Everything is drawn on one canvas of 1024 x 768
// points, a child of the window. A window of exactly that size shows the
// canvas one point to one pixel; a bigger or smaller window (a full-screen
// kiosk on a larger or smaller display) shows it scaled to fit, keeping its
// proportions, on black.
//
// Ownership: the window owns the canvas; whoever creates the window owns it
// (the NavigationController for the kiosk).
//
// Threads: the main thread only, like every widget.
class Window : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCanvasWidth = 1024;
    static constexpr int kCanvasHeight = 768;

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The widget that screens, bars, alerts and popovers draw on; grab() it
    // for a 1024 x 768 picture of the kiosk.
    QWidget* canvas() const;

    // The factor from canvas points to window pixels (1 unless scaled).
    qreal scale() const;

    // The most recently made window that still exists; alerts and popovers
    // without an explicit host show over its canvas.
    static Window* main();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void embedInScene();
    void embedDirectly();

    QWidget* canvas_ = nullptr;
    QGraphicsView* graphicsView_ = nullptr;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsProxyWidget* proxy_ = nullptr;
    qreal scale_ = 1.0;
    static QPointer<Window> main_;
};

}  // namespace kivo
