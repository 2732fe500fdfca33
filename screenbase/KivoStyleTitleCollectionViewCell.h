#pragma once

#include "screenbase/KivoHeaderCollectionViewCell.h"
#include "screenbase/LayoutResource.h"

#include <QLabel>
#include <QString>

namespace kivo {

class ImageView;

// The picture header above a list of fragrances (a family's, a style's): a
// header picture across the cell with a caption over it. The host sets the
// picture by name (`titleImage`) and the caption's text; every layout pass
// shows the picture last set.
//
// Ownership: the cell owns its two views; a collection view owns the cell.
// Threads: main thread only.
class KivoStyleTitleCollectionViewCell : public KivoHeaderCollectionViewCell {
    Q_OBJECT
public:
    static const QString kReuseIdentifier;  // "header_cell"

    explicit KivoStyleTitleCollectionViewCell(QWidget* parent = nullptr);
    ~KivoStyleTitleCollectionViewCell() override;

    static LayoutResource layoutResource();

    QString titleImage() const { return titleImage_; }
    void setTitleImage(const QString& imageName);
    ImageView* styleTitleImage() const { return styleTitleImage_; }
    QLabel* styleTitle() const { return caption(); }

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    QString titleImage_;
    ImageView* styleTitleImage_ = nullptr;
};

}  // namespace kivo
