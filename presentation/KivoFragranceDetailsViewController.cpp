#include "presentation/KivoFragranceDetailsViewController.h"

#include "presentation/FragranceShareController.h"

#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PlainTableViewCell.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StoryboardSegue.h"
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

#include <algorithm>

namespace kivo {

const QString KivoFragranceDetailsViewController::kIdentifier = QStringLiteral("fragrance_detail_view");

namespace {

constexpr int kPanelHeight = 560;
const QColor kGold(0xd9, 0xb7, 0x79);
const QColor kText(0xe8, 0xe4, 0xdc);
const QColor kQuiet(0xb4, 0xad, 0xa2);

QString text(const char* key)
{
    return Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key), QStringLiteral(""));
}

QString language()
{
    return LanguageUtil::userLanguage();
}

QLabel* makeLabel(QWidget* parent, const char* name, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

QPushButton* makeSwitch(QWidget* parent, const char* name, const QString& title)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = Fonts::avenirHeavy(14);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    button->setFont(font);
    // The picture inset of 16 points on the right is the padding beside the
    // title; the button is sized to fit it.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                         " padding: 10px 32px 10px 16px; }"
                                         "QPushButton:pressed { background: rgba(217, 183, 121, 60); }")
                              .arg(kGold.name()));
    button->adjustSize();
    return button;
}

// A panel of the page: the kiosk's dark ground with a thin gold frame.
class Panel : public QWidget {
public:
    Panel(const char* name, QWidget* parent) : QWidget(parent) { setObjectName(QString::fromLatin1(name)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), KivoBaseViewController::groundColor());
        // The frame's four sides as one-pixel fills (20 inside the sides and
        // the top, on the last row), meeting without overlap, so the corners
        // are no darker than the sides: what a one-pixel pen draws, without
        // the cost of stroking the outline of a whole panel.
        const QColor frame(0xb8, 0x93, 0x4f, 160);
        const int w = width() - 40;
        const int h = height() - 20;
        if (w > 0 && h > 0) {
            painter.fillRect(QRect(20, 20, w, 1), frame);
            if (h > 1) {
                painter.fillRect(QRect(20, height() - 1, w, 1), frame);
                painter.fillRect(QRect(20, 21, 1, h - 2), frame);
                if (w > 1) {
                    painter.fillRect(QRect(width() - 21, 21, 1, h - 2), frame);
                }
            }
        }
    }
};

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
        line.append(head + separator, Fonts::helveticaNeue(15));
        line.append(note->noteName, Fonts::helveticaNeueItalic(15));
    } else {
        line.append(head, Fonts::helveticaNeue(15));
    }
    return line;
}

}  // namespace

KivoFragranceDetailsViewController::KivoFragranceDetailsViewController(KioskServices& services, QObject* parent)
    : KivoBaseViewController(services, parent),
      shareController_(new FragranceShareController(
          this, [this] { return fragrance_; }, [this] { return printContent(); }))
{
}

KivoFragranceDetailsViewController::~KivoFragranceDetailsViewController()
{
    releaseList(pyramidTableView_);
}

void KivoFragranceDetailsViewController::setFragrance(FragrancePtr fragrance)
{
    fragrance_ = std::move(fragrance);
}

QString KivoFragranceDetailsViewController::informationLine(const Brand* brand, qint64 year, const Family* family,
                                                            const Note* note)
{
    return informationText(brand, year, family, note).plainText();
}

void KivoFragranceDetailsViewController::loadView()
{
    QWidget* root = makeRootView();

    auto* scroll = new ScrollView(root);
    scroll->setObjectName(QStringLiteral("contentScrollView"));
    contentScrollView_ = scroll;
    fillParent(scroll);

    QWidget* content = scroll->contentView();
    mainBottleView_ = new Panel("mainBottleView", content);
    mainPyramidView_ = new Panel("mainPyramidView", content);
    mainPyramidView_->hide();

    // The bottle panel: the picture on the left, the words on the right.
    fragranceImageView_ = new ImageView(mainBottleView_);
    fragranceImageView_->setObjectName(QStringLiteral("fragranceImageView"));
    fragranceImageView_->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    QFont nameFont = Fonts::avenirBlack(30);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    fragranceNameLabel_ = makeLabel(mainBottleView_, "fragranceNameLabel", nameFont, Qt::white);
    thingsLabel_ = makeLabel(mainBottleView_, "thingsLabel", Fonts::helveticaNeue(15), kQuiet);
    genderImageView_ = new ImageView(mainBottleView_);
    genderImageView_->setObjectName(QStringLiteral("genderImageView"));
    genderImageView_->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    onlineLabel_ = makeLabel(mainBottleView_, "onlineLabel", Fonts::avenirHeavy(13), kGold);
    onlineLabel_->setWordWrap(false);
    detailsLabel_ = makeLabel(mainBottleView_, "detailsLabel", Fonts::helveticaNeue(15), kText);
    detailsLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    viewPyramidButton_ = makeSwitch(mainBottleView_, "viewPyramidButton", QString());

    // The pyramid panel: the picture on the left, the notes on the right.
    pyramidImageView_ = new ImageView(mainPyramidView_);
    pyramidImageView_->setObjectName(QStringLiteral("pyramidImageView"));
    pyramidImageView_->setContentMode(ImageView::ContentMode::ScaleToFill);
    pyramidFragranceNameLabel_ = makeLabel(mainPyramidView_, "pyramidFragranceNameLabel", nameFont, Qt::white);
    pyramidThingsLabel_ = makeLabel(mainPyramidView_, "pyramidThingsLabel", Fonts::helveticaNeue(15), kQuiet);
    pyramidGenderImageView_ = new ImageView(mainPyramidView_);
    pyramidGenderImageView_->setObjectName(QStringLiteral("pyramidGenderImageView"));
    pyramidGenderImageView_->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    pyramidTableView_ = new TableView(mainPyramidView_);
    pyramidTableView_->setObjectName(QStringLiteral("pyramidTableView"));
    viewDescriptionButton_ = makeSwitch(mainPyramidView_, "viewDescriptionButton", QString());
    pyramidPageButton_ = makeSwitch(mainPyramidView_, "pyramidPageButton", QString());

    QFont similarFont = Fonts::avenirHeavy(16);
    similarFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    similarLabel_ = makeLabel(content, "similarLabel", similarFont, kGold);
    similarLabel_->setAlignment(Qt::AlignCenter);
    similarLabel_->setWordWrap(false);

    // Rules of the two panels: the picture column is 40% of the width, the
    // words start beside it. Under the gender icon the bottle panel shows
    // its markers and the story, the pyramid panel the list of notes.
    struct PanelRules {
        QWidget* panel;
        QHash<QString, QWidget*> views;
        QStringList ownRules;
    };
    const PanelRules panels[] = {
        {mainBottleView_,
         {{QStringLiteral("picture"), fragranceImageView_}, {QStringLiteral("name"), fragranceNameLabel_},
          {QStringLiteral("things"), thingsLabel_}, {QStringLiteral("gender"), genderImageView_},
          {QStringLiteral("button"), viewPyramidButton_}, {QStringLiteral("online"), onlineLabel_},
          {QStringLiteral("details"), detailsLabel_}},
         {QStringLiteral("H:|-60-[picture(340)]"), QStringLiteral("V:|-50-[picture(480)]"),
          QStringLiteral("H:|-478-[online]-60-|"), QStringLiteral("H:|-440-[details]-60-|"),
          QStringLiteral("V:[gender]-24-[details]")}},
        {mainPyramidView_,
         {{QStringLiteral("picture"), pyramidImageView_}, {QStringLiteral("name"), pyramidFragranceNameLabel_},
          {QStringLiteral("things"), pyramidThingsLabel_}, {QStringLiteral("gender"), pyramidGenderImageView_},
          {QStringLiteral("button"), viewDescriptionButton_}, {QStringLiteral("list"), pyramidTableView_}},
         {QStringLiteral("H:|-80-[picture(300)]"), QStringLiteral("V:|-110-[picture(300)]"),
          QStringLiteral("H:|-440-[list]-60-|"), QStringLiteral("V:[gender]-20-[list]-24-[button]")}},
    };
    const QStringList columnRules{QStringLiteral("H:|-440-[name]-60-|"), QStringLiteral("H:|-440-[things]-60-|"),
                                  QStringLiteral("H:|-440-[gender(26)]"),
                                  QStringLiteral("V:|-70-[name]-12-[things]-16-[gender(26)]"),
                                  QStringLiteral("H:|-440-[button]"), QStringLiteral("V:[button]-40-|")};
    for (const PanelRules& rules : panels) {
        ConstraintLayout* layout = ConstraintLayout::of(rules.panel);
        ConstraintLayout::Batch batch(layout);
        for (const QString& rule : columnRules) {
            layout->addConstraints(rule, rules.views);
        }
        for (const QString& rule : rules.ownRules) {
            layout->addConstraints(rule, rules.views);
        }
        if (rules.panel == mainBottleView_) {
            // The markers stand level with the gender icon, 4 points lower.
            layout->alignTop(onlineLabel_, genderImageView_, 4);
        }
    }

    // The page: both panels in one place, the grid's title below them.
    const QHash<QString, QWidget*> views{{QStringLiteral("bottle"), mainBottleView_},
                                         {QStringLiteral("pyramid"), mainPyramidView_},
                                         {QStringLiteral("similarLabel"), similarLabel_}};
    ConstraintLayout* layout = ConstraintLayout::of(content);
    ConstraintLayout::Batch batch(layout);
    layout->addConstraints(QStringLiteral("H:|-0-[bottle]-0-|"), views);
    layout->addConstraints(QStringLiteral("H:|-0-[pyramid]-0-|"), views);
    layout->addConstraints(QStringLiteral("V:|-0-[bottle(%1)]-28-[similarLabel(24)]").arg(kPanelHeight), views);
    layout->alignTop(mainPyramidView_, mainBottleView_);
    layout->setHeight(mainPyramidView_, kPanelHeight);
    layout->addConstraints(QStringLiteral("H:|-0-[similarLabel]-0-|"), views);
    scroll->setContentBottomInset(0);
    setView(root);
}

void KivoFragranceDetailsViewController::viewDidLoad()
{
    KivoBaseViewController::viewDidLoad();
    pyramidType_ = 1;
    addShareButton();
    viewPyramidButton_->setText(text("fragrance.view_pyramid"));
    viewDescriptionButton_->setText(text("fragrance.view_bottle"));
    viewPyramidButton_->adjustSize();
    viewDescriptionButton_->adjustSize();
    pyramidPageButton_->setText(text("fragrance.about_fragrance"));
    pyramidPageButton_->adjustSize();
    // Beside the switch back to the bottle.
    ConstraintLayout* pyramidPanel = ConstraintLayout::of(mainPyramidView_);
    pyramidPanel->addConstraints(QStringLiteral("H:[viewDescriptionButton]-16-[pyramidPageButton]"));
    pyramidPanel->addConstraints(QStringLiteral("V:[pyramidPageButton]-40-|"));
    connect(pyramidPageButton_, &QPushButton::clicked, this,
            [this] { performSegue(QStringLiteral("view_pyramid_segue"), pyramidPageButton_); });
    connect(viewPyramidButton_, &QPushButton::clicked, this, &KivoFragranceDetailsViewController::showPyramid);
    connect(viewDescriptionButton_, &QPushButton::clicked, this, &KivoFragranceDetailsViewController::showBottle);
    connect(pyramidImageView_, &ImageView::tapped, this, &KivoFragranceDetailsViewController::pyramidTapped);

    pyramidTableView_->registerClass<PlainTableViewCell>(QString::fromLatin1(kPyramidCell));
    pyramidTableView_->setRowHeight(40);
    pyramidTableView_->setDataSource(this);
    pyramidTableView_->setDelegate(this);
}

void KivoFragranceDetailsViewController::configureView()
{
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
    if (!viewHasLoaded_) {
        viewHasLoaded_ = true;
        firstAppearance();
    }
    configurePyramid();
}

void KivoFragranceDetailsViewController::firstAppearance()
{
    // Reported after the screen's page view, so that the event belongs to it.
    // It names the brand before the screen's own brand is looked up.
    BrandManager& brandManager = services().catalogue().brands;
    const BrandPtr brand = brandManager.findBrand(fragrance_->brandId, language());
    services().tracker().sendEvent(QStringLiteral("fragrance_viewed"), QStringLiteral("fragrance_viewed"),
                                   QStringLiteral("fragrance_viewed"),
                                   {{QStringLiteral("fragrance_name"), fragrance_->name},
                                    {QStringLiteral("brand_name"), brand ? brand->brandName : QString()}});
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
            label->setTextFormat(Qt::PlainText);
            label->setText(line.plainText());
        }
    }

    // The tile's dark icon, drawn in the page's gold on the dark panels.
    const QString gender = KivoNewFragranceCollectionViewCell::genderImageName(fragrance_->genderId);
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
    fragranceImageView_->setImage(QPixmap::fromImage(bottle), bottle.isNull() ? QString() : fragrance_->largeImage);

    similarLabel_->setText(text("fragrance.similar_fragrances"));
    if (!recommendations_.isEmpty()) {
        buildGridView(similarLabel_);
    }
    fragranceNameLabel_->setText(fragrance_->name);
    pyramidFragranceNameLabel_->setText(fragrance_->name);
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
    const int needed = 70 + fragranceNameLabel_->heightForWidth(column) + 12 + thingsLabel_->heightForWidth(column) +
                       16 + 26 + 24 + detailsLabel_->heightForWidth(column) + 24 + viewPyramidButton_->height() + 40;
    const int height = std::max(kPanelHeight, needed);
    ConstraintLayout* layout = ConstraintLayout::of(contentScrollView_->contentView());
    ConstraintLayout::Batch batch(layout);
    layout->setHeight(mainBottleView_, height);
    layout->setHeight(mainPyramidView_, height);
}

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

void KivoFragranceDetailsViewController::prepareForSegue(StoryboardSegue& segue, QObject* sender)
{
    KivoBaseViewController::prepareForSegue(segue, sender);
    if (segue.identifier() == QLatin1String("view_pyramid_segue")) {
        if (auto* pyramid = segue.destination<FragranceReceiver>()) {
            pyramid->setFragrance(fragrance_);
        }
        return;
    }
    if (segue.identifier() == QLatin1String("show_fragrances_segue")) {
        if (auto* results = segue.destination<FragranceListReceiver>()) {
            results->setFragranceList(fragrances_);
            results->setResultsTitle(fragranceResultsTitle_);
        }
        if (auto* header = segue.destination<ResultsHeaderReceiver>()) {
            header->setHeaderImage(headerImage_);
            header->setHeaderTitle(headerTitle_);
            header->setNote(nullptr);
        }
    }
}

}  // namespace kivo
