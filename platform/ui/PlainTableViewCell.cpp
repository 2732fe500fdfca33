/*
 * Shows one line of text, cut to the label's width. The whole text stays in text_, and elide()
 * works from it after a new text or a resize, so a wider row gets its cut words back.
 */
#include "platform/ui/PlainTableViewCell.h"

#include <QFontMetrics>

namespace kivo {

namespace {

constexpr int kInset = 20;

}  // namespace

PlainTableViewCell::PlainTableViewCell(QWidget* parent) : TableViewCell(parent)
{
    textLabel_ = new QLabel(this);
    textLabel_->setObjectName(QStringLiteral("textLabel"));
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

PlainTableViewCell::~PlainTableViewCell() = default;

void PlainTableViewCell::setText(const QString& text)
{
    text_ = text;
    elide();
}

void PlainTableViewCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    setText(QString());
}

void PlainTableViewCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    // A row narrower than both insets gives the label width 0, not a negative one: 30 - 40 = -10
    // becomes 0. elide() then passes the text on uncut.
    textLabel_->setGeometry(kInset, 0, std::max(0, width() - 2 * kInset), height());
    elide();
}

void PlainTableViewCell::elide()
{
    const int available = textLabel_->width();
    const QString shown =
        available > 0 ? QFontMetrics(textLabel_->font()).elidedText(text_, Qt::ElideRight, available) : text_;
    textLabel_->setText(shown);
    // The whole text stays readable for the driver and for tests.
    textLabel_->setToolTip(shown != text_ ? text_ : QString());
}

}  // namespace kivo
