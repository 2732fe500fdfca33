#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kivo {

// What the keypad's speech says about an element, in the run-time language:
// its name, its role and its state ("Match my favourite, button"), and the
// texts of a whole scope in reading order. A name is the element's
// accessible name, else its text, else the texts of the labels inside it
// (a tile's name and brand), else a text field's placeholder; a list or
// grid is named by the string "access.list.<its object name>". The same name
// is what the element's accessible interface reports (AccessibleNames).
//
// Threads: main thread only.
namespace SpokenText {

QString nameOf(const QWidget* widget);
QString describe(const QWidget* widget);
// Every text and element name in `scope` that is on the canvas, in reading
// order, joined into sentences: a page read from top to bottom.
QString readScope(QWidget* scope, QWidget* canvas);
// The non-empty parts as sentences: a full stop after each that does not
// end in one of its own.
QString sentences(const QStringList& parts);

}  // namespace SpokenText

}  // namespace kivo
