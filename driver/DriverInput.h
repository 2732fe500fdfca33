#pragma once

#include <Qt>
#include <QPoint>
#include <QString>

class QWidget;

namespace kivo::driver {

// The remote driver's own input events: mouse and key events delivered to a
// widget as the window system would deliver them (marked spontaneous, so
// gestures and kinetic scrolling see them as a finger's), without Qt's test
// library. Positions are in the widget's coordinates; time stamps follow the
// real clock.
//
// A click is a press and a release; a double click is the one double-click
// event a second press makes. Typed text goes key by key, each character as
// its own key press and release carrying that character.
//
// Threads: the main thread only, like the widgets they reach.
void press(QWidget* widget, QPoint position);
void move(QWidget* widget, QPoint position);  // with the button down
void release(QWidget* widget, QPoint position);
void click(QWidget* widget, QPoint position);
void doubleClick(QWidget* widget, QPoint position);

void keyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers);
void typeText(QWidget* widget, const QString& text);

}  // namespace kivo::driver
