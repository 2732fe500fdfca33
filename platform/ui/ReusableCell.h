#pragma once

#include "platform/ui/IndexPath.h"

#include <QString>
#include <QWidget>

namespace kivo {

// What table and collection cells have in common: the reuse identifier they
// were registered under, the index path they show at the moment, and the
// highlighted (finger down) and selected states. A cell that scrolls out of
// sight goes to its view's recycle pool and comes back, after
// prepareForReuse(), for another index path.
//
// Ownership: cells are owned by the view that made them (children of its
// viewport, or of its pool while out of sight). Screens never delete them.
//
// Threads: the main thread only, like every widget.
class ReusableCell : public QWidget {
    Q_OBJECT
public:
    explicit ReusableCell(QWidget* parent = nullptr);
    ~ReusableCell() override;

    QString reuseIdentifier() const;
    IndexPath indexPath() const;

    bool isSelected() const;
    virtual void setSelected(bool selected);
    bool isHighlighted() const;
    virtual void setHighlighted(bool highlighted);

    // Runs as the cell leaves the pool for a new index path: clears what the
    // previous use left. The base version clears the two states.
    virtual void prepareForReuse();

signals:
    // A tap (press and release inside the cell, not part of a scroll).
    void tapped(kivo::ReusableCell* cell);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class ItemView;

    // Sets `state` (selected or highlighted), repainting when it changes.
    void changeState(bool& state, bool to);

    QString reuseIdentifier_;
    IndexPath indexPath_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool pressed_ = false;
};

}  // namespace kivo
