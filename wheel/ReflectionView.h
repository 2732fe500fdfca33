#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace kivo {

// A plain container that shows a mirror image of its own lowest part below
// itself, fading out: the lowest reflectionHeight points of its rendering,
// upside down, at the screen's pixel scale, fully visible next to the
// container and fading to nothing at the far end, at reflectionAlpha.
//
// The mirror lies outside the container, so it is a sibling: a picture view
// in the container's parent, framed at the container's left edge,
// reflectionOffset points below its bottom edge, as wide as the container and
// reflectionHeight high. It is redrawn when the container is laid out
// (moved, resized, shown) and when its owner calls updateReflection() after
// changing what the container shows; never on a timer.
//
// Ownership: the container owns nothing extra; the mirror belongs to the
// container's parent and goes with the container.
// Threads: the main thread only, like every widget.
class ReflectionView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultAlpha = 0.5;
    static constexpr double kDefaultHeight = 60;
    static constexpr double kDefaultOffset = 2;

    explicit ReflectionView(QWidget* parent);
    ~ReflectionView() override;

    double reflectionAlpha() const { return alpha_; }
    void setReflectionAlpha(double alpha);
    double reflectionHeight() const { return height_; }
    void setReflectionHeight(double height);
    double reflectionOffset() const { return offset_; }
    void setReflectionOffset(double offset);

    // The mirror picture view.
    QLabel* reflectionView() const { return mirror_; }
    // Redraws the mirror from the container's present rendering.
    void updateReflection();
    // How many times the mirror has been redrawn (tests).
    int reflectionRenderCount() const { return renders_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void layoutMirror();

    QPointer<QLabel> mirror_;
    double alpha_ = kDefaultAlpha;
    double height_ = kDefaultHeight;
    double offset_ = kDefaultOffset;
    int renders_ = 0;
};

}  // namespace kivo
