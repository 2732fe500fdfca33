#pragma once

#include "platform/ui/CollectionViewCell.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace kivo {

// The first cell of the wheel screen's strip: the family's title in its
// colour, its description and the see-all button. Texts are shown as plain
// text. Selecting the cell (the button included) opens the family's list;
// what that does belongs to the host.
//
// Ownership: owns its three views; the collection view owns the cell.
// Threads: the main thread only, like every widget.
class KivoFamilyDetailsCollectionViewCell : public CollectionViewCell {
    Q_OBJECT
public:
    static const QString kReuseIdentifier;  // "family_details_cell"

    explicit KivoFamilyDetailsCollectionViewCell(QWidget* parent = nullptr);
    ~KivoFamilyDetailsCollectionViewCell() override;

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* descriptionLabel() const { return descriptionLabel_; }
    QPushButton* viewAllButton() const { return viewAllButton_; }

    void setTitle(const QString& title, const QColor& colour);
    void setDescription(const QString& description);
    void setViewAllTitle(const QString& title);

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QLabel* titleLabel_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QPushButton* viewAllButton_ = nullptr;
};

}  // namespace kivo
