#include "platform/ui/Window.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QResizeEvent>

#include <algorithm>

namespace kivo {

QPointer<Window> Window::main_;

Window::Window(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("window"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    canvas_ = new QWidget(this);
    canvas_->setObjectName(QStringLiteral("canvas"));
    canvas_->setFixedSize(kCanvasWidth, kCanvasHeight);
    canvas_->setAutoFillBackground(true);
    QPalette white = canvas_->palette();
    white.setColor(QPalette::Window, Qt::white);
    canvas_->setPalette(white);

    resize(kCanvasWidth, kCanvasHeight);
    main_ = this;
}

Window::~Window()
{
    if (proxy_) {
        // The scene would delete the canvas with the proxy; the canvas is
        // deleted as our own child instead.
        proxy_->setWidget(nullptr);
        canvas_->setParent(this);
    }
}

QWidget* Window::canvas() const
{
    return canvas_;
}

qreal Window::scale() const
{
    return scale_;
}

void Window::setCanvasPlacement(CanvasPlacement placement)
{
    if (placement_ == placement) {
        return;
    }
    placement_ = placement;
    arrange();
}

QRect Window::canvasRect() const
{
    if (graphicsView_) {
        const QRect inView =
            graphicsView_->mapFromScene(QRectF(0, 0, kCanvasWidth, kCanvasHeight)).boundingRect();
        return inView.translated(graphicsView_->pos());
    }
    return canvas_->geometry();
}

Window* Window::main()
{
    return main_;
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void Window::embedDirectly()
{
    if (!proxy_) {
        return;
    }
    proxy_->setWidget(nullptr);
    canvas_->setParent(this);
    canvas_->show();
    delete graphicsView_;
    graphicsView_ = nullptr;
    scene_ = nullptr;
    proxy_ = nullptr;
}

void Window::embedInScene()
{
    if (proxy_) {
        return;
    }
    graphicsView_ = new QGraphicsView(this);
    graphicsView_->setObjectName(QStringLiteral("canvasView"));
    graphicsView_->setFrameShape(QFrame::NoFrame);
    graphicsView_->setBackgroundBrush(Qt::black);
    graphicsView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView_->setRenderHint(QPainter::SmoothPixmapTransform);
    scene_ = new QGraphicsScene(graphicsView_);
    graphicsView_->setScene(scene_);
    canvas_->setParent(nullptr);
    proxy_ = scene_->addWidget(canvas_);
    scene_->setSceneRect(0, 0, kCanvasWidth, kCanvasHeight);
    graphicsView_->show();
}

void Window::arrange()
{
    const QSize area = size();
    const bool atFoot = placement_ == CanvasPlacement::Foot;
    const qreal fit = std::min(qreal(area.width()) / kCanvasWidth,
                               qreal(area.height()) / kCanvasHeight);
    // Any window but one of the canvas size shows the whole canvas scaled to
    // fit: bigger on a large display, smaller on a small kiosk panel, where a
    // canvas shown one to one would lose its lower part.
    if (fit > 0 && !qFuzzyCompare(fit, 1.0)) {
        embedInScene();
        scale_ = fit;
        graphicsView_->setGeometry(rect());
        graphicsView_->resetTransform();
        graphicsView_->scale(fit, fit);
        // A scene smaller than the view sits where the alignment puts it.
        graphicsView_->setAlignment(Qt::AlignHCenter | (atFoot ? Qt::AlignBottom : Qt::AlignVCenter));
        graphicsView_->centerOn(kCanvasWidth / 2.0, kCanvasHeight / 2.0);
    } else {
        // A window as big as the canvas on its tighter side shows the canvas
        // one point to one pixel, centred on the other side (at the foot
        // of a taller window in reach mode).
        embedDirectly();
        scale_ = 1.0;
        const int spare = std::max(0, area.height() - kCanvasHeight);
        canvas_->move(std::max(0, (area.width() - kCanvasWidth) / 2), atFoot ? spare : spare / 2);
    }
}

}  // namespace kivo
