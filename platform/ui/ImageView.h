#pragma once

#include "platform/ui/WithImage.h"

#include <QString>
#include <QWidget>

namespace kivo {

// Shows one picture: a bundle picture by resource name (setImageName) or any
// picture (setImage). Its size hint is the picture's size in points. The
// resource name stays readable (the "imageName" property) for the remote
// driver's dump.
//
// The picture and its name are kept as in ImageButton (see WithImage).
//
// Ownership: holds a shared copy of its picture; owned by its parent.
//
// Threads: the main thread only, like every widget.
class ImageView : public WithImage<QWidget> {
    Q_OBJECT
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QString& imageName, QWidget* parent = nullptr);
    ~ImageView() override;

    ContentMode contentMode() const;
    void setContentMode(ContentMode mode);

    QSize sizeHint() const override;

    // Whether the view takes taps; off unless set. A view that takes none
    // passes presses on to its parent.
    bool isUserInteractionEnabled() const { return interactive_; }
    void setUserInteractionEnabled(bool enabled);

signals:
    // A tap (press and release inside the view, the finger not moved away)
    // while the view takes taps, at `position` in the view's own points.
    void tapped(QPointF position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ContentMode mode_ = ContentMode::ScaleToFill;
    bool interactive_ = false;
    bool pressed_ = false;
};

}  // namespace kivo
