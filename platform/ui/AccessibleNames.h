#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace kivo {

// What a screen reader is told about the kiosk's own widgets, over the
// platform's accessibility bridge (AT-SPI on Linux): the same name the
// keypad speaks (SpokenText::nameOf) and a role that says what the element
// is. Qt describes its standard widgets itself; this covers the ones it
// cannot know: a list or grid (ItemView, a list), its cells (list items,
// named by the labels inside them), the wheel and other keypad targets (a
// dial), the on-screen keyboard's keys (space, delete, ... in words), and a
// button that shows only pictures and labels (a fragrance tile), which Qt
// would leave unnamed. Each of them is marked focusable,
// since the keypad's ring reaches it, and answers "press" where a tap would.
//
// Threads: main thread only.
namespace AccessibleNames {

// Registers the interfaces with Qt's accessibility; once per process, any
// later call does nothing.
void install();

// The interface for `object`, or null where Qt's own serves (the factory
// that install() registers).
QAccessibleInterface* interfaceFor(const QString& className, QObject* object);

// Drops the interface Qt keeps for `object`, so the next question makes it
// anew: for a widget whose kind of interface changes after it was made (one
// asked about while it was being built, which Qt sees as a plain widget; a
// keypad target that now has parts), and a reorder event for the bridge.
void refresh(QObject* object);

}  // namespace AccessibleNames

}  // namespace kivo
