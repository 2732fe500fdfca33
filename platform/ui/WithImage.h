#pragma once

#include "platform/ui/Image.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace kivo {

// What ImageView and ImageButton share: a widget of kind `Widget` that shows
// one picture, a bundle picture by resource name (setImageName) or any
// picture (setImage), and keeps the name readable for the remote driver's
// dump (each class declares it as its "imageName" property). A new picture
// updates the size hint and repaints.
//
// Ownership: holds a shared copy of its picture; owned by its parent.
//
// Threads: the main thread only, like every widget.
template <typename Widget>
class WithImage : public Widget {
public:
    explicit WithImage(QWidget* parent = nullptr) : Widget(parent) {}

    QString imageName() const { return imageName_; }
    // A name the bundle lacks leaves the picture empty.
    void setImageName(const QString& name) { setImage(Image::named(name), name); }
    QPixmap image() const { return image_; }
    // `name` labels the picture for the dump; empty for a picture of no name.
    void setImage(const QPixmap& image, const QString& name = {})
    {
        image_ = image;
        imageName_ = name;
        this->updateGeometry();
        this->update();
    }

protected:
    QPixmap image_;

private:
    QString imageName_;
};

}  // namespace kivo
