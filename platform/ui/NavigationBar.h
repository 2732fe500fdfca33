#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace kivo {

class NavigationItem;

// The bar across the top of the canvas: the back button at the left, the
// title view in the middle and the right items from the right edge inwards.
// Named "navigationBar"; its back button is "backButton" and the plain title
// (shown when a screen has no title view) "navigationTitle".
//
// Ownership: owns the back button and the title label; borrows the title view
// and right items of the item on show (see NavigationItem) and gives them
// back when another item comes on show. Owned by the NavigationController's
// canvas.
//
// Threads: the main thread only, like every widget.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;

    explicit NavigationBar(QWidget* parent = nullptr);
    ~NavigationBar() override;

    // Shows `item`; the back button shows `backTitle` unless it is null.
    void showItem(NavigationItem* item, const QString& title, const QString& backTitle);

    // The item colour (back button, title) and the bar's background.
    QColor tintColor() const;
    void setTintColor(const QColor& color);
    QColor barTintColor() const;
    void setBarTintColor(const QColor& color);

    QPushButton* backButton() const;
    NavigationItem* item() const;

    // A small mark at the left of the title, shown while a network transfer
    // runs.
    void setActivityIndicatorVisible(bool visible);
    bool isActivityIndicatorVisible() const;

signals:
    void backTapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void releaseItem();
    void arrange();
    // Sets `colour` (the tint or the bar's tint) and restyles the bar; false
    // when it already was `to`.
    bool changeColour(QColor& colour, const QColor& to);
    void applyColours();

    QPushButton* backButton_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QWidget* activityMark_ = nullptr;
    QPointer<NavigationItem> item_;
    QColor tint_ = Qt::white;
    QColor barTint_ = Qt::black;
};

}  // namespace kivo
