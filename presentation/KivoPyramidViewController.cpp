/*
 * Lays out one fragrance's text and picture on a page that scrolls. viewDidLoad() prepares an
 * empty scroll area, and the first viewWillAppear() calls buildContent() to fill it. The fragrance
 * must be set before that first appearance: a later setFragrance() changes what fragrance()
 * returns but not the page. buildContent() looks up the brand, note and story in the user's
 * language, places the views by constraints, and then cuts the content's height to fit them.
 */
#include "presentation/KivoPyramidViewController.h"

#include "screenbase/KioskServices.h"
#include "screenbase/Labels.h"

#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/ImageView.h"
#include "store/NoteManager.h"
#include "store/StoryManager.h"
#include "util/Fonts.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScroller>

namespace kivo {

namespace {

constexpr int kColumnLeft = 80;
constexpr int kColumnWidth = 500;
constexpr int kTop = 80;
constexpr int kGap = 16;
constexpr int kPictureGap = 80;
constexpr int kRightMargin = 30;
constexpr int kHeadingGap = 40;
constexpr int kBottomMargin = 40;
constexpr int kMinimumLabelHeight = 20;

// Plain text format keeps markup characters in catalogue text from being interpreted. The name
// given here is also the one the constraint strings in buildContent() use, so both must change
// together.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font, bool wraps)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(wraps);
    return label;
}

}  // namespace

KivoPyramidViewController::KivoPyramidViewController(KioskServices& services, QObject* parent)
    : KivoBaseViewController(services, parent)
{
}

KivoPyramidViewController::~KivoPyramidViewController() = default;

void KivoPyramidViewController::setFragrance(FragrancePtr fragrance)
{
    fragrance_ = std::move(fragrance);
}

// The label shows plain text, so an entity left in would appear letter by letter: "a&NBSP;b"
// becomes "a b". The replacement works on a copy, as replace() changes the string it is called on.
QString KivoPyramidViewController::displayedPhonetic(const QString& phonetic)
{
    static const QRegularExpression entity(QStringLiteral("&nbsp;"), QRegularExpression::CaseInsensitiveOption);
    return QString(phonetic).replace(entity, QStringLiteral(" "));
}

// Joining only the parts that exist leaves no stray bullet: with no year the line reads "brand •
// note", and with nothing known it is empty. A brand or note that exists with an empty name still
// takes its place and its bullet.
QString KivoPyramidViewController::informationLine(const Brand* brand, qint64 year, const Note* note)
{
    QStringList parts;
    if (brand != nullptr) {
        parts << brand->brandName;
    }
    if (year != 0) {  // NULL in the catalogue
        parts << QString::number(year);
    }
    if (note != nullptr) {
        parts << note->noteName;
    }
    return parts.join(QStringLiteral(" \u2022 "));
}

void KivoPyramidViewController::viewDidLoad()
{
    KivoBaseViewController::viewDidLoad();
    auto* scroll = new QScrollArea(view());
    scroll->setObjectName(QStringLiteral("pyramidScrollView"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // scrolled by the finger, no focus stop
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size buildContent() gives it; a resizable widget would be stretched to
    // the viewport instead.
    scroll->setWidgetResizable(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    pyramidScrollView_ = scroll;
    fillParent(scroll);
}

void KivoPyramidViewController::viewWillAppear(Animated animated)
{
    KivoBaseViewController::viewWillAppear(animated);
    if (!viewHasLoaded_) {
        buildContent();
        viewHasLoaded_ = true;
    }
}

void KivoPyramidViewController::buildContent()
{
    // The language is read once, so the page stays in the language of its first appearance.
    const QString language = LanguageUtil::userLanguage();
    BrandPtr brand;
    NotePtr note;
    StoryPtr story;
    // Without a fragrance all three records stay null, and the page is still built, with empty
    // name, information and story labels.
    if (fragrance_) {
        brand = services().catalogue().brands.findBrand(fragrance_->brandId, language);
        note = services().catalogue().notes.findNote(fragrance_->noteId, language);
        story = services().catalogue().stories.findStory(fragrance_->storyId, language);
    }

    QWidget* content = makeFilledView(QStringLiteral("pyramidContentView"), Qt::white);

    const QString name = fragrance_ ? fragrance_->name : QString();
    makeLabel(content, QStringLiteral("nameLabel"), name, Fonts::avenirMedium(25), true);
    // Tests for null, not for empty: an empty pronunciation that is not null still gets its label
    // and its gap.
    const bool hasPhonetic = fragrance_ && !fragrance_->phonetic.isNull();
    if (hasPhonetic) {
        QLabel* phonetic = makeLabel(content, QStringLiteral("phoneticLabel"),
                                     displayedPhonetic(fragrance_->phonetic), Fonts::timesNewRomanItalic(20), false);
        QPalette grey = phonetic->palette();
        // A grey that keeps 4.7:1 against the white page.
        grey.setColor(QPalette::WindowText, QColor(0x73, 0x73, 0x73));
        phonetic->setPalette(grey);
    }
    makeLabel(content, QStringLiteral("infoLabel"),
              informationLine(brand.get(), fragrance_ ? fragrance_->year : 0, note.get()), Fonts::helveticaNeue(15),
              false);
    makeLabel(content, QStringLiteral("storyLabel"), story ? story->story : QString(), Fonts::helveticaNeue(15), true);
    auto* picture = new ImageView(QStringLiteral("pyramid_top"), content);
    picture->setObjectName(QStringLiteral("pyramidImageView"));
    picture->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    QLabel* heading = makeLabel(content, QStringLiteral("headingLabel"),
                                Bundle::runTimeLocalizedStringForKey(QStringLiteral("fragrance.similar_fragrances")),
                                Fonts::avenirBlack(13), false);
    // Centred in its height too, which leaves room for the accents above
    // capitals (inkFittingHeight).
    heading->setAlignment(Qt::AlignCenter);

    // One column of labels 80 from the left and 500 wide, 16 apart; the
    // picture 80 to the right of the name, level with it, 30 from the right
    // edge of the content; the heading 40 below the picture.
    const QSize pictureSize = picture->sizeHint();
    // The width is 690 plus the picture's, so a picture 300 wide gives 990. It must equal the sum
    // of the horizontal constraints below, which tie the picture to both the name and the right
    // edge. The height of 1 is provisional until the labels have been laid out.
    content->resize(kColumnLeft + kColumnWidth + kPictureGap + pictureSize.width() + kRightMargin, 1);
    auto* layout = ConstraintLayout::of(content);
    // The column without a pronunciation needs its own string, because phoneticLabel does not
    // exist then. Each arg() fills every place with its number, so one value serves all minimum
    // heights: the column starts "V:|-80-[nameLabel(>=20)]-16-".
    const QString column = hasPhonetic ? QStringLiteral("V:|-%1-[nameLabel(>=%2)]-%3-[phoneticLabel(>=%2)]-%3-"
                                                        "[infoLabel(>=%2)]-%3-[storyLabel(>=%2)]")
                                       : QStringLiteral("V:|-%1-[nameLabel(>=%2)]-%3-[infoLabel(>=%2)]-%3-"
                                                        "[storyLabel(>=%2)]");
    layout->addConstraints(column.arg(kTop).arg(kMinimumLabelHeight).arg(kGap));
    for (const char* label : {"nameLabel", "phoneticLabel", "infoLabel", "storyLabel"}) {
        if (content->findChild<QLabel*>(QLatin1String(label), Qt::FindDirectChildrenOnly)) {
            layout->addConstraints(
                QStringLiteral("H:|-%1-[%2(%3)]").arg(kColumnLeft).arg(QLatin1String(label)).arg(kColumnWidth));
        }
    }
    layout->addConstraints(QStringLiteral("H:[nameLabel]-%1-[pyramidImageView(%2)]-%3-|")
                               .arg(kPictureGap)
                               .arg(pictureSize.width())
                               .arg(kRightMargin));
    layout->addConstraints(QStringLiteral("V:|-%1-[pyramidImageView(%2)]-%3-[headingLabel(>=%4)]")
                               .arg(kTop)
                               .arg(pictureSize.height())
                               .arg(kHeadingGap)
                               .arg(inkFittingHeight(heading, kMinimumLabelHeight)));
    // The heading is centred on the scroll view, which fills the screen and
    // is wider than the content it scrolls (it may not be laid out yet).
    const int scrollWidth = screenSize().width();
    // The content sits at the left of the scroll view, so the heading moves by half the difference
    // in width. With a screen of 1024 and content of 990 the offset is 17, which puts the centre
    // at 495 + 17 = 512. If the screen width is not known, the heading is centred on the content.
    layout->centerX(heading, scrollWidth > 0 ? (scrollWidth - content->width()) / 2.0 : 0.0);
    layout->apply();

    int bottom = 0;
    // The lowest child decides the height, whether that is a long story or the heading under the
    // picture. QRect::bottom() is one less than y plus height, hence the 1: a child at 500 with
    // height 30 ends at 530, and the content becomes 570 high.
    for (const QWidget* child : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    content->resize(content->width(), bottom + kBottomMargin);
    // The first pass ran against the provisional height, so the constraints are applied again to
    // the final one.
    layout->apply();
    // The scroll area takes ownership of the content.
    pyramidScrollView_->setWidget(content);
}

}  // namespace kivo
