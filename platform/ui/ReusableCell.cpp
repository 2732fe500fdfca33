#include "platform/ui/ReusableCell.h"

#include <QMouseEvent>

namespace kivo {

ReusableCell::ReusableCell(QWidget* parent) : QWidget(parent) {}

ReusableCell::~ReusableCell() = default;

QString ReusableCell::reuseIdentifier() const
{
    return reuseIdentifier_;
}

IndexPath ReusableCell::indexPath() const
{
    return indexPath_;
}

bool ReusableCell::isSelected() const
{
    return selected_;
}

void ReusableCell::setSelected(bool selected)
{
    changeState(selected_, selected);
}

bool ReusableCell::isHighlighted() const
{
    return highlighted_;
}

void ReusableCell::setHighlighted(bool highlighted)
{
    changeState(highlighted_, highlighted);
}

void ReusableCell::changeState(bool& state, bool to)
{
    // The view sets the states of every cell it shows; only a change repaints.
    if (to != state) {
        state = to;
        update();
    }
}

void ReusableCell::prepareForReuse()
{
    setSelected(false);
    setHighlighted(false);
    pressed_ = false;
}

void ReusableCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    setHighlighted(true);
    event->accept();
}

void ReusableCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    setHighlighted(false);
    event->accept();
    // A scroll that starts after the press ends it with a release far away,
    // which is no tap.
    if (rect().contains(event->position().toPoint())) {
        emit tapped(this);
    }
}

}  // namespace kivo
