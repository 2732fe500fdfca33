#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace kivo {

// What one screen shows in the navigation bar while it is on top: a title
// view, the right items and whether the back button shows; and, for the
// screen pushed after it, the title of the back button leading here.
//
// Ownership: the item owns its title view and right items. While its screen
// is on top the bar borrows them (re-parents them into itself) and hands them
// back when another screen comes on top; they are deleted with the item.
//
// Threads: the main thread only, like every widget.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(QObject* parent = nullptr);
    ~NavigationItem() override;

    // The widget shown in the middle of the bar; replaces (and deletes) the
    // previous one. Null shows the screen's title as text.
    QWidget* titleView() const;
    void setTitleView(QWidget* view);

    // The right items, from the right edge inwards; replaces (and deletes)
    // the previous ones that are not in the new list.
    QList<QWidget*> rightItems() const;
    void setRightItems(const QList<QWidget*>& items);
    void setRightItem(QWidget* item);

    // A blank item of a fixed width, to keep two right items apart.
    static QWidget* fixedSpace(int width);

    // The title of the back button that the next screen shows, leading back
    // to this one. Null falls back to the screen's title, then to "Back".
    QString backTitle() const;
    void setBackTitle(const QString& title);

    // Whether this screen shows no back button even when it is not the root.
    bool hidesBackButton() const;
    void setHidesBackButton(bool hides);

    // The parent of the items while the bar does not show them.
    QWidget* holder() const;

signals:
    // Any of the above changed; the bar refreshes itself.
    void changed();

private:
    void adopt(QWidget* widget);

    std::unique_ptr<QWidget> holder_;
    QPointer<QWidget> titleView_;
    QList<QPointer<QWidget>> rightItems_;
    QString backTitle_;
    bool hidesBackButton_ = false;
};

}  // namespace kivo
