#pragma once

#include "platform/ui/WithImage.h"

#include <QPushButton>
#include <QString>

namespace kivo {

// A button drawn as a picture, filling its frame (the home, share and
// language buttons). Its size hint is the picture's size in points, so a
// button "sized to the image" is simply left at its hint. While pressed the
// picture fades. The resource name stays readable (the "imageName"
// property) for the remote driver's dump. Text, when set, is drawn centred
// over the picture.
//
// The picture and its name are kept as in ImageView (see WithImage).
//
// Ownership: holds shared copies of its pictures; owned by its parent.
//
// Threads: the main thread only, like every widget.
class ImageButton : public WithImage<QPushButton> {
    Q_OBJECT
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)
public:
    explicit ImageButton(QWidget* parent = nullptr);
    explicit ImageButton(const QString& imageName, QWidget* parent = nullptr);
    ~ImageButton() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kivo
