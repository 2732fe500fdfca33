#pragma once

#include "platform/ui/CollectionViewCell.h"

#include <QFont>
#include <QLabel>
#include <QString>

namespace kivo {

// The header above a list of fragrances: one caption in large letters spaced
// apart, shown as plain text, centred and wrapped 40 points inside the
// cell's sides, and cleared when the cell is reused. The picture header
// (KivoStyleTitleCollectionViewCell) lays its picture under the caption; the
// ingredient header paints its own ground.
//
// Ownership: the cell owns its caption; a collection view owns the cell.
// Threads: main thread only.
class KivoHeaderCollectionViewCell : public CollectionViewCell {
    Q_OBJECT
public:
    ~KivoHeaderCollectionViewCell() override;

    void prepareForReuse() override;

protected:
    // The caption is named `captionName`, set in `font` with its letters
    // `letterSpacing` points apart; `styleSheet` gives its colour.
    KivoHeaderCollectionViewCell(QWidget* parent, const QString& captionName, QFont font, qreal letterSpacing,
                                 const QString& styleSheet);

    QLabel* caption() const { return caption_; }

    void resizeEvent(QResizeEvent* event) override;
    // Places the caption; a header that shows more places that too.
    virtual void layoutSubviews();

private:
    QLabel* caption_ = nullptr;
};

}  // namespace kivo
