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
// proportions, on black. The canvas sits in the middle of the window, or,
// placed at the foot (reach mode), at the bottom of a window taller than it,
// within reach of a customer in a wheelchair.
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

    enum class CanvasPlacement { Middle, Foot };

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The widget that screens, bars, alerts and popovers draw on; grab() it
    // for a 1024 x 768 picture of the kiosk.
    QWidget* canvas() const;

    // The factor from canvas points to window pixels (1 unless scaled).
    qreal scale() const;

    CanvasPlacement canvasPlacement() const { return placement_; }
    void setCanvasPlacement(CanvasPlacement placement);
    // Where the canvas shows, in window pixels.
    QRect canvasRect() const;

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
    CanvasPlacement placement_ = CanvasPlacement::Middle;
    static QPointer<Window> main_;
};

}  // namespace kivo
