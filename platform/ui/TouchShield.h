#pragma once

#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace kivo {

// A layer over a host view that keeps every touch from the views below it:
// presses and releases stop here and do not travel on to the parent (a
// double tap arrives as a press). The alert's dimmed layer and the
// popover's outside-tap layer derive from it and add what they do.
//
// Ownership: a child of its host, which deletes it with itself.
//
// Threads: the main thread only, like every widget.
class TouchShield : public QWidget {
public:
    // `objectName` is the name the remote driver and tests find it by.
    TouchShield(const QString& objectName, QWidget* parent) : QWidget(parent)
    {
        setObjectName(objectName);
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace kivo
