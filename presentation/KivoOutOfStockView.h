#pragma once

#include "store/Records.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>


namespace kivo {

// Whether the out-of-stock panel offers a search-again button.
enum class SearchAgain { NotOffered, Offered };

// A small panel saying that the shop does not stock a fragrance: a white box
// 553 x 354 points centred in the view, with its picture, the headline
// "Oops!", the message naming the fragrance, a hint, a close button and a
// view-similar button (and a search-again button beside it when its owner
// offers that). Every position is in the box's own coordinates.
//
// The panel tells its owner through its signals: viewSimilar with the
// fragrance, searchAgain, and dismissAlert when the close button takes the
// panel away; an owner connects the ones it handles.
//
// Ownership: the panel holds its fragrance; its owner is its parent view.
class KivoOutOfStockView : public QWidget {
    Q_OBJECT
public:
    explicit KivoOutOfStockView(QWidget* parent = nullptr);
    ~KivoOutOfStockView() override;

    FragrancePtr fragrance() const { return fragrance_; }
    void setFragrance(FragrancePtr fragrance);
    SearchAgain searchAgainOffer() const { return searchAgain_; }
    void setSearchAgain(SearchAgain offer);

    QWidget* box() const { return box_; }
    QLabel* headlineLabel() const { return headlineLabel_; }
    QLabel* messageLabel() const { return messageLabel_; }
    QLabel* hintLabel() const { return hintLabel_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPushButton* viewSimilarButton() const { return viewSimilarButton_; }
    // Null unless the panel offers searching again.
    QPushButton* searchAgainButton() const { return searchAgainButton_; }

    static constexpr int kBoxWidth = 553;
    static constexpr int kBoxHeight = 354;

signals:
    void viewSimilar(FragrancePtr fragrance);
    void searchAgain();
    // The close button was tapped; the panel leaves its parent next.
    void dismissAlert();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void close();

    FragrancePtr fragrance_;
    SearchAgain searchAgain_ = SearchAgain::NotOffered;
    QPointer<QWidget> box_;
    QPointer<QLabel> headlineLabel_;
    QPointer<QLabel> messageLabel_;
    QPointer<QLabel> hintLabel_;
    QPointer<QPushButton> closeButton_;
    QPointer<QPushButton> viewSimilarButton_;
    QPointer<QPushButton> searchAgainButton_;
};

}  // namespace kivo
