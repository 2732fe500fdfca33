/*
 * Lays out a wrapped title, a description and a button from top to bottom in one cell. The title
 * sits at the top and the button at the bottom, and the description gets the height left between
 * them. Because a new text can change the title's height or the button's width, each text setter
 * ends in arrange(), as does a resize. A click on the button is sent on as the cell's own tapped
 * signal.
 */
#include "wheel/KivoFamilyDetailsCollectionViewCell.h"

#include "util/Fonts.h"

#include <QFontMetrics>

namespace kivo {

const QString KivoFamilyDetailsCollectionViewCell::kReuseIdentifier = QStringLiteral("family_details_cell");

namespace {

constexpr int kPadding = 20;
constexpr int kButtonHeight = 36;
constexpr int kButtonWidth = 120;

// One of the cell's texts: plain text, wrapped.
QLabel* makeTextLabel(QWidget* cell, const char* name, const QFont& font, Qt::Alignment alignment)
{
    auto* label = new QLabel(cell);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

}  // namespace

KivoFamilyDetailsCollectionViewCell::KivoFamilyDetailsCollectionViewCell(QWidget* parent) : CollectionViewCell(parent)
{
    titleLabel_ = makeTextLabel(this, "titleLabel", Fonts::avenirBlack(22), Qt::AlignLeft | Qt::AlignBottom);
    descriptionLabel_ = makeTextLabel(this, "descriptionLabel", Fonts::avenirMedium(14), Qt::AlignLeft | Qt::AlignTop);
    descriptionLabel_->setStyleSheet(QStringLiteral("color: #3a3a3f;"));

    viewAllButton_ = new QPushButton(this);
    viewAllButton_->setObjectName(QStringLiteral("viewAllButton"));
    viewAllButton_->setFont(Fonts::fontWithName(QStringLiteral("Avenir-Heavy"), 12));
    viewAllButton_->setFlat(true);
    viewAllButton_->setFocusPolicy(Qt::NoFocus);
    viewAllButton_->setStyleSheet(QStringLiteral(
        "QPushButton { color: black; background: transparent; border: 2px solid black; border-radius: 4px; }"
        "QPushButton:pressed { background: rgba(0, 0, 0, 30); }"));
    // The button opens what the cell opens.
    connect(viewAllButton_, &QPushButton::clicked, this, [this] { emit tapped(this); });
    // A child widget doesn't paint its palette's Window colour unless this is set.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Comes last because arrange() uses all three views without checking them.
    arrange();
}

KivoFamilyDetailsCollectionViewCell::~KivoFamilyDetailsCollectionViewCell() = default;

void KivoFamilyDetailsCollectionViewCell::setTitle(const QString& title, const QColor& colour)
{
    titleLabel_->setText(title);
    // A style sheet colour, since the kiosk's style sheets win over palettes.
    titleLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    arrange();
}

void KivoFamilyDetailsCollectionViewCell::setDescription(const QString& description)
{
    descriptionLabel_->setText(description);
    arrange();
}

void KivoFamilyDetailsCollectionViewCell::setViewAllTitle(const QString& title)
{
    viewAllButton_->setText(title);
    arrange();
}

// Clears the family's two texts without laying out again; the setters do that when the cell is
// filled. The button keeps its title and the title label its colour until they are set anew.
void KivoFamilyDetailsCollectionViewCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    titleLabel_->clear();
    descriptionLabel_->clear();
}

void KivoFamilyDetailsCollectionViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    arrange();
}

// For a cell 256 wide and 350 high with a title 30 high, inner is 216, the button's top is 294 and
// the description runs from 60 for 222.
void KivoFamilyDetailsCollectionViewCell::arrange()
{
    const int inner = std::max(0, width() - 2 * kPadding);
    // When the label reports no positive height for this width, one line of the title's font is
    // reserved instead.
    const int titleHeight = titleLabel_->heightForWidth(inner) > 0 ? titleLabel_->heightForWidth(inner)
                                                                   : QFontMetrics(titleLabel_->font()).height();
    titleLabel_->setGeometry(kPadding, kPadding, inner, titleHeight);
    const int buttonTop = height() - kPadding - kButtonHeight;
    const int descriptionTop = kPadding + titleHeight + 10;
    // In a low cell or under a long title the space can come out negative, so the description
    // shrinks to nothing.
    descriptionLabel_->setGeometry(kPadding, descriptionTop, inner, std::max(0, buttonTop - 12 - descriptionTop));
    // The button as wide as its title needs in large text, within the cell.
    const int titleWidth = QFontMetrics(viewAllButton_->font()).horizontalAdvance(viewAllButton_->text()) + 24;
    // The cell's inner width wins over both others: a title needing 174 gets 174 when inner is
    // 216, but 100 when inner is 100.
    viewAllButton_->setGeometry(kPadding, buttonTop, std::min(std::max(kButtonWidth, titleWidth), inner), kButtonHeight);
}

}  // namespace kivo
