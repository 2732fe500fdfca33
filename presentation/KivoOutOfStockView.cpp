/*
 * Rebuilds the whole out-of-stock box whenever its content changes, so no widget is ever updated
 * in place. The constructor and both setters end in build(), which deletes the old box with its
 * children and lays out a new one from the stored fragrance and offer. A pointer taken from an
 * accessor therefore becomes stale at the next setter call. Taps leave the panel as signals, and a
 * resize only moves the box.
 */
#include "presentation/KivoOutOfStockView.h"

#include "platform/ui/Image.h"
#include "util/Fonts.h"

namespace kivo {

namespace {

// The transparent background lets the box's picture show behind the text.
QLabel* makeLabel(QWidget* parent, const char* name, const QFont& font, const char* colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
    return label;
}

QPushButton* makePictureButton(QWidget* parent, const char* name, const char* picture, const QRect& frame)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    Image::show(button, QString::fromLatin1(picture), frame.size());
    button->setGeometry(frame);
    button->show();
    return button;
}

}  // namespace

KivoOutOfStockView::KivoOutOfStockView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("outOfStockView"));
    setAttribute(Qt::WA_NoSystemBackground);
    build();
}

KivoOutOfStockView::~KivoOutOfStockView() = default;

void KivoOutOfStockView::setFragrance(FragrancePtr fragrance)
{
    fragrance_ = std::move(fragrance);
    build();
}

void KivoOutOfStockView::setSearchAgain(SearchAgain offer)
{
    searchAgain_ = offer;
    build();
}

void KivoOutOfStockView::build()
{
    // Deleting the box deletes its labels and buttons too, and with them their connections. On the
    // first call box_ is null and the delete does nothing.
    delete box_;
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("outOfStockBox"));
    // The panel paints no system background, so the box has to fill its own area with white.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, Qt::white);
    box->setPalette(palette);
    box_ = box;

    auto* background = new QLabel(box);
    background->setObjectName(QStringLiteral("backgroundImageView"));
    Image::show(background, QStringLiteral("error_background.png"));
    background->move(0, 0);
    background->resize(Image::naturalSize(QStringLiteral("error_background.png")));

    // The headline sits 10 points inside the box (its own coordinates); it
    // is not offset a second time by the box's place in the view.
    headlineLabel_ = makeLabel(box, "headlineLabel", Fonts::helveticaNeueLight(22), "white");
    headlineLabel_->setText(QStringLiteral("Oops!"));
    headlineLabel_->setGeometry(10, 7, 50, 30);
    headlineLabel_->adjustSize();
    headlineLabel_->move(10, 7);

    messageLabel_ = makeLabel(box, "messageLabel", Fonts::helveticaNeueLight(28), "#333333");
    messageLabel_->setWordWrap(true);
    // Without a fragrance the second line of the message is empty.
    messageLabel_->setText(QStringLiteral("Sorry we don't stock\n%1").arg(fragrance_ ? fragrance_->name : QString()));
    messageLabel_->setGeometry(37, 77, 468, 110);

    hintLabel_ = makeLabel(box, "hintLabel", Fonts::fontWithName(QStringLiteral("Geeza Pro"), 16), "black");
    hintLabel_->setWordWrap(true);
    hintLabel_->setText(
        QStringLiteral("Click 'View similar' to see other fragrances from the same family that we suggest you try"));
    hintLabel_->setGeometry(37, 191, 468, 50);

    closeButton_ = makePictureButton(box, "closeButton", "error_close.png", QRect(511, 7, 31, 31));
    connect(closeButton_, &QPushButton::clicked, this, &KivoOutOfStockView::close);

    const bool offersSearchAgain = searchAgain_ == SearchAgain::Offered;
    // Alone, the button is centred: (553 - 214) / 2 gives 169. Beside search-again it spans 30 to
    // 244 and the other button 300 to 514.
    viewSimilarButton_ =
        makePictureButton(box, "viewSimilarButton", "error_viewsimilar.png",
                          offersSearchAgain ? QRect(30, 280, 214, 49) : QRect(169, 280, 214, 49));
    // The fragrance is read when the button is tapped and may be null.
    connect(viewSimilarButton_, &QPushButton::clicked, this, [this] { emit viewSimilar(fragrance_); });
    searchAgainButton_ = nullptr;
    if (offersSearchAgain) {
        searchAgainButton_ =
            makePictureButton(box, "searchAgainButton", "error_searchagain.png", QRect(300, 280, 214, 49));
        connect(searchAgainButton_, &QPushButton::clicked, this, &KivoOutOfStockView::searchAgain);
    }
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->show();
    }
    // In a view of 1024 x 768 the box lands at 235, 207. The constructor builds before the owner
    // has sized the panel, so resizeEvent() repeats this sum.
    box->setGeometry((width() - kBoxWidth) / 2, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
    // A child added to a parent already on show stays hidden until it is shown, which matters when
    // a setter rebuilds a visible panel.
    box->show();
}

void KivoOutOfStockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (box_) {
        box_->move((width() - kBoxWidth) / 2, (height() - kBoxHeight) / 2);
    }
}

// Hides QWidget::close(), so the close button's connection reaches this method. The signal goes
// out first, while the panel still has its parent. Deletion is deferred because this runs inside
// the clicked signal of a button that the panel owns; deleting at once would destroy the sender
// during its own signal.
void KivoOutOfStockView::close()
{
    emit dismissAlert();
    hide();
    setParent(nullptr);
    deleteLater();
}

}  // namespace kivo
