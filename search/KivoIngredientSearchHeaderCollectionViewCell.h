#pragma once

#include "screenbase/KivoHeaderCollectionViewCell.h"
#include "screenbase/LayoutResource.h"

#include <QLabel>

namespace kivo {

// The header of a list of the fragrances that carry one ingredient: the
// ingredient's name, large, on the kiosk's dark ground.
//
// Ownership: the cell owns its caption; a collection view owns the cell.
// Threads: main thread only.
class KivoIngredientSearchHeaderCollectionViewCell : public KivoHeaderCollectionViewCell {
    Q_OBJECT
public:
    static const QString kReuseIdentifier;  // "ingredient_header_cell"

    explicit KivoIngredientSearchHeaderCollectionViewCell(QWidget* parent = nullptr);
    ~KivoIngredientSearchHeaderCollectionViewCell() override;

    static LayoutResource layoutResource();

    QLabel* ingredientTitle() const { return caption(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kivo
