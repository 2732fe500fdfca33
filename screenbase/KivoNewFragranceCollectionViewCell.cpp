/*
 * Shows a fragrance as a tile whose whole content is worked out in one layout pass. The setters
 * for the fragrance and brand store their record and run that pass, and a resize runs it too. The
 * pass picks the icon, divides the height between picture and text, fetches and scales the bottle
 * picture when needed, then writes the labels. The picture as provided and its scaled copy are
 * kept between passes, so a repeated pass can reuse both.
 */
#include "screenbase/KivoNewFragranceCollectionViewCell.h"

#include "platform/core/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextScale.h"
#include "screenbase/Gender.h"
#include "screenbase/Labels.h"
#include "util/Fonts.h"

#include <QPainter>
#include <QResizeEvent>


namespace kivo {

const QString KivoNewFragranceCollectionViewCell::kReuseIdentifier = QStringLiteral("fragrance_cell");

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QFont& font, const QColor& colour)
{
    QLabel* label = makePaletteLabel(parent, QString::fromLatin1(name), font, colour);
    label->setAlignment(Qt::AlignCenter);
    // Catalogue names are plain text, never markup.
    label->setTextFormat(Qt::PlainText);
    // Presses go through the labels to the tile, so the whole tile acts as one target.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

KivoNewFragranceCollectionViewCell::KivoNewFragranceCollectionViewCell(QWidget* parent) : CollectionViewCell(parent)
{
    setObjectName(QStringLiteral("KivoNewFragranceCollectionViewCell"));
    setAttribute(Qt::WA_StyledBackground, false);

    genderImageView_ = makeLabel(this, "genderImageView", font(), Qt::black);
    fragranceImageView_ = makeLabel(this, "fragranceImageView", font(), Qt::black);
    brandLabel_ = makeLabel(this, "brandLabel", Fonts::avenirHeavy(13), QColor(0x1a, 0x1a, 0x1a));
    fragranceNameLabel_ = makeLabel(this, "fragranceNameLabel", Fonts::helveticaNeue(14), QColor(0x33, 0x33, 0x33));
    fragranceNameLabel_->setWordWrap(true);
    onlineLabel_ = makeLabel(this, "onlineLabel", Fonts::avenirMedium(11), QColor(0xa0, 0x7a, 0x3c));
}

KivoNewFragranceCollectionViewCell::~KivoNewFragranceCollectionViewCell() = default;

LayoutResource KivoNewFragranceCollectionViewCell::layoutResource()
{
    // Each run of the factory makes a tile without a parent, so the code that receives it must
    // take ownership.
    return LayoutResource(QStringLiteral("KivoNewFragranceCollectionViewCell"),
                          [] { return QList<QWidget*>{new KivoNewFragranceCollectionViewCell}; });
}

void KivoNewFragranceCollectionViewCell::setFragrance(FragrancePtr fragrance)
{
    // A different record drops both pictures; otherwise layoutSubviews() would find bottle_ filled
    // and go on showing the previous fragrance's bottle. Setting the same record again keeps them.
    if (fragrance != fragrance_) {
        bottle_ = QPixmap();
        scaledBottle_ = QPixmap();
    }
    fragrance_ = std::move(fragrance);
    layoutSubviews();
}

void KivoNewFragranceCollectionViewCell::setBrand(BrandPtr brand)
{
    brand_ = std::move(brand);
    layoutSubviews();
}

QString KivoNewFragranceCollectionViewCell::genderImageName(qint64 genderId)
{
    return byGender(genderId, QStringLiteral("female"), QStringLiteral("male"), QStringLiteral("unisex_shared"));
}

QString KivoNewFragranceCollectionViewCell::markerText(bool newFragrance, bool onlineOnly)
{
    // The words come from the customer's language at each layout pass, as
    // every other text of the screen does, so a tile never shows the words
    // of the language the kiosk started in beside names in another.
    const QString newText = Bundle::runTimeLocalizedStringForKey(QStringLiteral("fragrance.new_fragrance"));
    const QString onlineText = Bundle::runTimeLocalizedStringForKey(QStringLiteral("fragrance.online_only"));
    if (newFragrance && onlineOnly) {
        // Both texts go into one arg() call, which replaces the markers in a single pass, so a
        // percent sequence inside the first text is left alone.
        return QStringLiteral("%1  \u2022  %2").arg(newText, onlineText);
    }
    if (newFragrance) {
        return newText;
    }
    if (onlineOnly) {
        return onlineText;
    }
    return QStringLiteral("");
}

QSize KivoNewFragranceCollectionViewCell::sizeHint() const
{
    return {256, 320};
}

void KivoNewFragranceCollectionViewCell::layoutSubviews()
{
    const qint64 genderId = fragrance_ ? fragrance_->genderId : 0;
    constexpr int kIcon = 24;
    Image::show(genderImageView_, genderImageName(genderId), QSize(kIcon, kIcon));

    const int w = width();
    const int h = height();
    constexpr int kMargin = 10;
    // The caption's lines as high as their fonts need (large text takes
    // them from the picture): a brand line, two for the name, one marker.
    const int brandHeight = TextScale::linesHeight(brandLabel_, 1, 22);
    const int nameHeight = TextScale::linesHeight(fragranceNameLabel_, 2, 44);
    const int onlineHeight = TextScale::linesHeight(onlineLabel_, 1, 18);
    // The text block is measured up from the bottom edge, with 2 above the marker line and 6 below
    // it. With line heights of 22, 44 and 18, a tile 320 high gives 320 - 92 = 228.
    const int textTop = h - (brandHeight + nameHeight + 2 + onlineHeight + 6);
    genderImageView_->setGeometry(kMargin, kMargin, kIcon, kIcon);
    // The picture keeps a margin above and below: with textTop at 228 it is 208 high. The lower
    // bound of 0 covers tiles where the text leaves no room.
    fragranceImageView_->setGeometry(kMargin, kMargin, w - 2 * kMargin, qMax(0, textTop - 2 * kMargin));
    brandLabel_->setGeometry(kMargin, textTop, w - 2 * kMargin, brandHeight);
    fragranceNameLabel_->setGeometry(kMargin, textTop + brandHeight, w - 2 * kMargin, nameHeight);
    onlineLabel_->setGeometry(kMargin, textTop + brandHeight + nameHeight + 2, w - 2 * kMargin, onlineHeight);

    // Setting the provider starts no pass, so one set after the fragrance is first used at the
    // next layout.
    if (fragrance_ && bottle_.isNull()) {
        bottle_ = largeImage_ ? largeImage_(*fragrance_) : QPixmap();
        scaledBottle_ = QPixmap();
    }
    const QSize frame = fragranceImageView_->size();
    // With no picture or no room there is nothing to scale. The frame size is still recorded, so
    // when a frame of 236 x 0 grows to 236 x 208 the sizes differ and the picture is scaled then.
    if (bottle_.isNull() || frame.isEmpty()) {
        scaledBottle_ = bottle_;
        scaledBottleSize_ = frame;
    } else if (scaledBottle_.isNull() || scaledBottleSize_ != frame) {
        // Scales from the original, not the last scaled copy, so repeated resizes lose no
        // sharpness. A 400 x 800 picture in a 236 x 208 frame becomes 104 x 208.
        scaledBottle_ = bottle_.scaled(frame, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaledBottleSize_ = frame;
    }
    fragranceImageView_->setPixmap(scaledBottle_);
    fragranceImageView_->setProperty(Image::kNameProperty,
                                     fragrance_ && !bottle_.isNull() ? fragrance_->largeImage : QString());

    brandLabel_->setText(brand_ ? brand_->brandName : QString());
    fragranceNameLabel_->setText(fragrance_ ? fragrance_->name : QString());
    onlineLabel_->setText(fragrance_ ? markerText(fragrance_->newFragrance, fragrance_->onlineOnly)
                                     : QStringLiteral(""));
}

void KivoNewFragranceCollectionViewCell::resizeEvent(QResizeEvent* event)
{
    CollectionViewCell::resizeEvent(event);
    layoutSubviews();
}

void KivoNewFragranceCollectionViewCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A hairline frame: white of brightness 0.9 at opacity 0.8.
    QColor frame = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.8f);
    painter.setPen(QPen(frame, 1));
    // The half-pixel inset centres the one-wide pen on the outermost pixels; on the bare edge,
    // half of the line would fall outside the tile.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace kivo
