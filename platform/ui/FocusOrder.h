#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace kivo {

// Which elements of the canvas the keypad reaches, and in what order.
//
// The scope is what a tap could reach: the topmost layer that covers the
// canvas and keeps touches from what lies below (an alert's dimmed layer, a
// popover's outside layer, a staff panel), else a layer that covers the view
// of one screen and keeps its touches (a TouchShield: the mail composer),
// else the whole canvas (bar and screen). Its elements are the visible
// buttons, text fields, keypad targets (KeypadTarget), lists and grids
// (ItemView) and the on-screen keyboard (inside a layer, while it types into
// one of the layer's fields), in reading order: rows from the top, left to right within a row. A list,
// grid or keyboard is one element, a unit, whose members (its items, its
// keys) are reached by entering it. A view that lets touches through
// (a tile's picture inside its button) is no element.
//
// Threads: main thread only.
namespace FocusOrder {

QWidget* scope(QWidget* canvas);
// The elements of `scope`, leaving out those inside `hidden` (the views of
// the screens below the top one, still drawn while a slide finishes).
QList<QWidget*> elements(QWidget* scope, QWidget* canvas, const QList<QWidget*>& hidden = {});

// A unit's members: where each lies (in one coordinate space, for moving
// by rows) and how to bring one into sight and get its widget.
struct Members {
    QList<QRectF> rects;
    std::function<QWidget*(int index)> reveal;
    std::function<void(int index)> activate;
};
bool isUnit(const QWidget* widget);
Members membersOf(QWidget* unit);
// The member the widget is or lies in; -1 when none.
int memberIndexOf(QWidget* unit, const QWidget* widget);

// The next member from `from` for an arrow: `step` -1/+1 along the reading
// order (left, right), `rows` -1/+1 to the nearest member of the row above or
// below. -1 when there is none that way.
int nextMember(const QList<QRectF>& rects, int from, int step, int rows);

// Sorts widgets into reading order by their frames on `canvas`.
void sortInReadingOrder(QList<QWidget*>& widgets, QWidget* canvas);

}  // namespace FocusOrder

}  // namespace kivo
