/*
 * Fills the page of one fragrance and hands its view tree back to the pool when the page goes
 * away. setFragrance only stores the record; viewDidLoad writes the button titles and connects the
 * taps, and viewWillAppear then runs firstAppearance once to look up the records and fill both
 * panels. The fragrance therefore has to be set before the first appearance to be shown. Since the
 * tree may have served another page, each filling step also covers the case where a value is
 * missing, and fitPanels comes last because it measures the finished texts.
 */
#include "presentation/KivoFragranceDetailsViewController.h"

#include "presentation/DetailsViewPool.h"
#include "presentation/FragranceShareController.h"
#include "presentation/SimilarFragrancesGrid.h"

#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PlainTableViewCell.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StyledText.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "store/BrandManager.h"
#include "store/FamilyManager.h"
#include "store/NoteManager.h"
#include "store/PyramidFragranceLinkManager.h"
#include "store/StoryManager.h"
#include "store/StyleManager.h"
#include "sync/ImageManager.h"
#include "util/Fonts.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace kivo {

const QString KivoFragranceDetailsViewController::kIdentifier = QStringLiteral("fragrance_detail_view");

namespace {

const QColor kGold(0xd9, 0xb7, 0x79);

QString text(const char* key)
{
    return Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key), QStringLiteral(""));
}

QString language()
{
    return LanguageUtil::userLanguage();
}


// SourceIn keeps the opacity of the picture and replaces its colour, so a half transparent edge
// pixel becomes half transparent gold. The null check comes first because a QPainter cannot draw
// on a null pixmap. Painting detaches the copy, so the caller's picture stays as it was.
QPixmap tinted(const QPixmap& picture, const QColor& colour)
{
    if (picture.isNull()) {
        return picture;
    }
    QPixmap result = picture;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

// Builds the line from the parts that exist. Brand "A", year 2015, family "Woody" and note "Iris"
// give "A • 2015 • Woody • Iris"; without brand and year the line starts with the separator, " •
// Woody • Iris".
StyledText informationText(const Brand* brand, qint64 year, const Family* family, const Note* note)
{
    const QString separator = QStringLiteral(" \u2022 ");
    // The brand keeps its place even when empty; a year the catalogue does
    // not give (NULL reads as 0) and a missing family are left out.
    QStringList parts{brand ? brand->brandName : QString()};
    if (year != 0) {
        parts << QString::number(year);
    }
    if (family != nullptr) {
        parts << family->familyName;
    }
    const QString head = parts.join(separator);
    StyledText line;
    if (note != nullptr) {
        // The separator goes with the upright run, so that only the note's name is in italics.
        line.append(head + separator, Fonts::helveticaNeue(15));
        line.append(note->noteName, Fonts::helveticaNeueItalic(15));
    } else {
        line.append(head, Fonts::helveticaNeue(15));
    }
    return line;
}

}  // namespace

// Passes a null pool, so the destructor hands no tree on.
KivoFragranceDetailsViewController::KivoFragranceDetailsViewController(KioskServices& services, QObject* parent)
    : KivoFragranceDetailsViewController(services, nullptr, parent)
{
}

// The share controller gets callbacks instead of values because fragrance_ is still empty here;
// each call reads what the page holds at that moment.
KivoFragranceDetailsViewController::KivoFragranceDetailsViewController(KioskServices& services,
                                                                       std::shared_ptr<DetailsViewPool> pool,
                                                                       QObject* parent)
    : KivoBaseViewController(services, parent),
      pool_(std::move(pool)),
      shareController_(new FragranceShareController(
          this, [this] { return fragrance_; }, [this] { return printContent(); }))
{
}

KivoFragranceDetailsViewController::~KivoFragranceDetailsViewController()
{
    // viewDidLoad made this page the list's data source and delegate, so the list is dealt with
    // first, while the page still exists in full.
    releaseList(pyramidTableView_);
    // The built tree outlives the page for the next one; its connections to
    // this page end with it.
    if (pool_ && contentScrollView_) {
        // A Qt parent deletes its children, so the tree has to leave its parent before a
        // unique_ptr takes it; otherwise it would have two owners. contentScrollView_ is a
        // QPointer and reads null if the tree is already gone, in which case nothing is given.
        contentScrollView_->setParent(nullptr);
        pool_->give(std::unique_ptr<QWidget>(contentScrollView_.data()), services().textScale());
    }
}

// Redraws nothing. Once firstAppearance has run, the labels keep the texts of the fragrance they
// were filled from.
void KivoFragranceDetailsViewController::setFragrance(FragrancePtr fragrance)
{
    fragrance_ = std::move(fragrance);
}

// Drops the fonts from the same builder that the labels use, so the plain text and the line on
// screen cannot differ in wording.
QString KivoFragranceDetailsViewController::informationLine(const Brand* brand, qint64 year, const Family* family,
                                                            const Note* note)
{
    return informationText(brand, year, family, note).plainText();
}


void KivoFragranceDetailsViewController::viewDidLoad()
{
    KivoBaseViewController::viewDidLoad();
    // Levels count from 1 at the top of the pyramid.
    pyramidType_ = 1;
    addShareButton();
    viewPyramidButton_->setText(text("fragrance.view_pyramid"));
    viewDescriptionButton_->setText(text("fragrance.view_bottle"));
    // adjustSize takes its size from the current text, so it has to follow setText.
    viewPyramidButton_->adjustSize();
    viewDescriptionButton_->adjustSize();
    pyramidPageButton_->setText(text("fragrance.about_fragrance"));
    pyramidPageButton_->adjustSize();
    connect(grid_, &SimilarFragrancesGrid::tapped, this, &KivoFragranceDetailsViewController::cellTapped);
    // The lambda reads fragrance_ when the button is clicked, not when it is connected.
    connect(pyramidPageButton_, &QPushButton::clicked, this,
            [this] { open(Routes::pyramid, fragrance_, pyramidPageButton_); });
    connect(viewPyramidButton_, &QPushButton::clicked, this, &KivoFragranceDetailsViewController::showPyramid);
    connect(viewDescriptionButton_, &QPushButton::clicked, this, &KivoFragranceDetailsViewController::showBottle);
    connect(pyramidImageView_, &ImageView::tapped, this, &KivoFragranceDetailsViewController::pyramidTapped);

    pyramidTableView_->setDataSource(this);
    pyramidTableView_->setDelegate(this);
}

void KivoFragranceDetailsViewController::configureView()
{
    // The style lookup takes the fragrance by reference, so an empty pointer must not get past
    // this point.
    if (!fragrance_) {
        return;
    }
    StyleManager& styleManager = services().catalogue().styles;
    fragranceStyle_ = styleManager.styleForFragrance(*fragrance_);
}

void KivoFragranceDetailsViewController::viewWillAppear(Animated animated)
{
    setScreenName(QStringLiteral("Fragrance View"));
    KivoBaseViewController::viewWillAppear(animated);
    if (!fragrance_) {
        // Nothing to show: the page stays empty, with its bar.
        mainBottleView_->hide();
        mainPyramidView_->hide();
        similarLabel_->hide();
        return;
    }
    // An appearance without a fragrance returns before this flag is set and so does not use up the
    // one-time fill. Coming back from another page finds the flag set and keeps the records and
    // texts already there.
    if (!viewHasLoaded_) {
        viewHasLoaded_ = true;
        firstAppearance();
    }
    configurePyramid();
}

// Needs a fragrance, which viewWillAppear has checked. The records are looked up first, because
// the labels, pictures and grid below are filled from them.
void KivoFragranceDetailsViewController::firstAppearance()
{
    // Reported after the screen's page view, so that the event belongs to it.
    // It names the brand before the screen's own brand is looked up.
    BrandManager& brandManager = services().catalogue().brands;
    const BrandPtr brand = brandManager.findBrand(fragrance_->brandId, language());
    // A brand that is not found goes out as an empty name; the event is sent either way.
    services().tracker().sendEvent(QStringLiteral("fragrance_viewed"), QStringLiteral("fragrance_viewed"),
                                   QStringLiteral("fragrance_viewed"),
                                   {{QStringLiteral("fragrance_name"), fragrance_->name},
                                    {QStringLiteral("brand_name"), brand ? brand->brandName : QString()}});
    // Read once, so that note, brand, story and family are all asked for in the same language.
    const QString code = language();
    note_ = services().catalogue().notes.findNote(fragrance_->noteId, code);
    brand_ = services().catalogue().brands.findBrand(fragrance_->brandId, code);
    story_ = services().catalogue().stories.findStory(fragrance_->storyId, code);
    family_ = services().catalogue().families.findFamily(fragrance_->familyId, code);
    recommendations_ = chooseRecommendations(services().catalogue().recommendations, *fragrance_);
    pyramidLinks_ = services().catalogue().pyramidLinks.findForFragrance(*fragrance_);

    const StyledText line = informationText(brand_.get(), fragrance_->year, family_.get(), note_.get());
    for (QLabel* label : {thingsLabel_.data(), pyramidThingsLabel_.data()}) {
        if (note_) {
            line.applyTo(label);
        } else {
            // Plain text is set explicitly: a QLabel left on automatic detection could take a
            // catalogue name for markup, and a label from the pool may still carry another format.
            label->setTextFormat(Qt::PlainText);
            label->setText(line.plainText());
        }
    }

    // The tile's dark icon, drawn in the page's gold on the dark panels.
    const QString gender = KivoNewFragranceCollectionViewCell::genderImageName(fragrance_->genderId);
    // One rendering serves both panels. Its height of 26 is the gender row that fitPanels counts.
    const QPixmap icon = tinted(Image::rendered(gender, QSize(26, 26)), kGold);
    genderImageView_->setImage(icon, gender);
    pyramidGenderImageView_->setImage(icon, gender);

    const QString newText = text("fragrance.new_fragrance");
    const QString onlineText = text("fragrance.online_only");
    if (fragrance_->newFragrance && fragrance_->onlineOnly) {
        onlineLabel_->setText(newText + QStringLiteral("  \u2022  ") + onlineText);
    } else if (fragrance_->newFragrance) {
        onlineLabel_->setText(newText);
    } else if (fragrance_->onlineOnly) {
        onlineLabel_->setText(onlineText);
    } else {
        // Written even when there is no marker, because a label from the pool may still show that
        // of the page before. The same holds for the story label below.
        onlineLabel_->setText(QStringLiteral(""));
    }

    if (story_ && !story_->story.isEmpty()) {
        StyledText story;
        story.append(story_->story, Fonts::helveticaNeue(15)).setLineSpacing(12);
        story.applyTo(detailsLabel_);
    } else {
        detailsLabel_->setTextFormat(Qt::PlainText);
        detailsLabel_->clear();
    }

    const QImage bottle = services().images().largeImageforFragrance(*fragrance_);
    // Without a bottle picture the view gets an empty name as well, so it does not carry the name
    // of a picture it is not showing.
    fragranceImageView_->setImage(QPixmap::fromImage(bottle), bottle.isNull() ? QString() : fragrance_->largeImage);

    similarLabel_->setText(text("fragrance.similar_fragrances"));
    ConstraintLayout::of(similarLabel_->parentWidget())->setHeight(similarLabel_, similarLabelHeight());
    if (!recommendations_.isEmpty()) {
        bindGrid();
    }
    fragranceNameLabel_->setText(fragrance_->name);
    pyramidFragranceNameLabel_->setText(fragrance_->name);
    // Has to follow the name, information line and story, whose heights it measures.
    fitPanels();
}

void KivoFragranceDetailsViewController::fitPanels()
{
    // The words column's rules from the top: "V:|-70-[name]-12-[things]-16-
    // [gender(26)]", the story 24 below the gender icon, then at least 24 to
    // the panel switch, which sits 40 above the panel's foot. The page is not
    // on screen yet, so the texts are measured at the width they will have:
    // the view's, less the column's insets of 440 and 60.
    const int column = std::max(1, view()->width() - 440 - 60);
    // The fixed distances and the icon add up to 212. Texts and button of 490 together need 702
    // and grow the panels; up to 348 they stay at 560.
    const int needed = 70 + fragranceNameLabel_->heightForWidth(column) + 12 + thingsLabel_->heightForWidth(column) +
                       16 + 26 + 24 + detailsLabel_->heightForWidth(column) + 24 + viewPyramidButton_->height() + 40;
    const int height = std::max(kPanelHeight, needed);
    ConstraintLayout* layout = ConstraintLayout::of(contentScrollView_->contentView());
    ConstraintLayout::Batch batch(layout);
    // Both panels get the height measured from the bottle panel's texts, so switching between them
    // does not move what lies below.
    layout->setHeight(mainBottleView_, height);
    layout->setHeight(mainPyramidView_, height);
}

// Both panels were filled at the first appearance, so the switch only changes visibility and
// leaves pyramidType_ alone.
void KivoFragranceDetailsViewController::showPyramid()
{
    mainPyramidView_->show();
    mainBottleView_->hide();
}

void KivoFragranceDetailsViewController::showBottle()
{
    mainBottleView_->show();
    mainPyramidView_->hide();
}

void KivoFragranceDetailsViewController::share()
{
    shareController_->showShareDialog();
}

}  // namespace kivo
