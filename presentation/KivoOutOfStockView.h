#pragma once

#include "store/Records.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace kivo {

// What the out-of-stock panel tells its owner. viewSimilar is required; a
// delegate that offers the other two says so through the respondsTo...
// answers, as an optional method would be.
class KivoOutOfStockViewDelegate {
public:
    virtual ~KivoOutOfStockViewDelegate() = default;
    virtual void viewSimilar(FragrancePtr fragrance) = 0;
    virtual bool respondsToSearchAgain() const { return false; }
    virtual void searchAgain() {}
    virtual bool respondsToDismissAlert() const { return false; }
    virtual void dismissAlert() {}
};

// A small panel saying that the shop does not stock a fragrance: a white box
// 553 x 354 points centred in the view, with its picture, the headline
// "Oops!", the message naming the fragrance, a hint, a close button and a
// view-similar button (and a search-again button beside it when the
// delegate offers that). Every position is in the box's own coordinates.
// Closing tells the delegate (when it asks to be told) and takes the panel
// away.
//
// Ownership: the panel holds its fragrance and shares its delegate; its
// owner is its parent view.
class KivoOutOfStockView : public QWidget {
    Q_OBJECT
public:
    explicit KivoOutOfStockView(QWidget* parent = nullptr);
    ~KivoOutOfStockView() override;

    FragrancePtr fragrance() const { return fragrance_; }
    void setFragrance(FragrancePtr fragrance);
    std::shared_ptr<KivoOutOfStockViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<KivoOutOfStockViewDelegate> delegate);

    QWidget* box() const { return box_; }
    QLabel* headlineLabel() const { return headlineLabel_; }
    QLabel* messageLabel() const { return messageLabel_; }
    QLabel* hintLabel() const { return hintLabel_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPushButton* viewSimilarButton() const { return viewSimilarButton_; }
    // Null unless the delegate offers searching again.
    QPushButton* searchAgainButton() const { return searchAgainButton_; }

    static constexpr int kBoxWidth = 553;
    static constexpr int kBoxHeight = 354;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void close();

    FragrancePtr fragrance_;
    std::shared_ptr<KivoOutOfStockViewDelegate> delegate_;
    QPointer<QWidget> box_;
    QPointer<QLabel> headlineLabel_;
    QPointer<QLabel> messageLabel_;
    QPointer<QLabel> hintLabel_;
    QPointer<QPushButton> closeButton_;
    QPointer<QPushButton> viewSimilarButton_;
    QPointer<QPushButton> searchAgainButton_;
};

}  // namespace kivo
