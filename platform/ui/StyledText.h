#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QLabel;

namespace kivo {

// A line or paragraph made of runs of text, each in its own font (an italic
// note inside a plain information line, say), with optional line spacing
// and letter spacing. Every run is plain text: markup characters in a
// catalogue name show as themselves. Applied to a label it becomes the
// label's rich text, built here with each run escaped.
//
// Threads: a value type; labels are set on the main thread.
class StyledText {
public:
    StyledText& append(const QString& text, const QFont& font, const QColor& colour = {});
    // Extra space between lines, in points (0: the font's own).
    StyledText& setLineSpacing(qreal points);
    StyledText& setAlignment(Qt::Alignment alignment);

    bool isEmpty() const;
    // The text of all runs, without styling.
    QString plainText() const;
    // The rich text a label shows.
    QString toHtml() const;
    // Shows the text on `label` (rich text made here, never the runs'
    // own markup), its runs at the scale the label's own font is shown at
    // (large text, TextScale).
    void applyTo(QLabel* label) const;

    struct Run {
        QString text;
        QFont font;
        QColor colour;
    };
    const QList<Run>& runs() const { return runs_; }

private:
    QString htmlAt(qreal scale) const;
    QList<Run> runs_;
    qreal lineSpacing_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

}  // namespace kivo
