#pragma once

// Typing as a physical keyboard would, for tests of text fields on Qt's
// offscreen platform.
#include <QString>
#include <QTest>
#include <QWidget>

namespace kivo::test {

// Types `text` into `target` as a physical keyboard would: QTest's clicks
// for ASCII, and for other characters the event a national layout's key
// gives (its Latin-1 key code, or none beyond Latin-1, with the character).
inline void typeKeys(QWidget* target, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, c.toLatin1());
            continue;
        }
        const int upper = c.toUpper().unicode();
        const auto code = Qt::Key(upper <= 0xff ? upper : int(Qt::Key_unknown));
        QTest::sendKeyEvent(QTest::Click, target, code, QString(c), Qt::NoModifier);
    }
}

}  // namespace kivo::test
