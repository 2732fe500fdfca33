#include "presentation/KivoFragranceDetailsViewController.h"

#include "presentation/FragranceShareController.h"

#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PlainTableViewCell.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/StyledText.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/TextFormat.h"
#include "store/AccordFragranceLinkManager.h"
#include "store/AccordManager.h"
#include "store/BrandManager.h"
#include "store/FamilyManager.h"
#include "store/FragranceManager.h"
#include "store/NoteManager.h"
#include "store/PyramidFragranceLinkManager.h"
#include "store/PyramidManager.h"
#include "store/RecommendationManager.h"
#include "store/StoryManager.h"
#include "store/StyleManager.h"
#include "sync/ImageManager.h"
#include "util/Fonts.h"
#include "wheel/FamilyPalette.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace kivo {

const QString KivoFragranceDetailsViewController::kIdentifier = QStringLiteral("fragrance_detail_view");

namespace {

constexpr char kPyramidCell[] = "pyramid_cell";
constexpr int kPanelHeight = 560;
constexpr int kRowHeight = 350;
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
        painter.setPen(QPen(QColor(0xb8, 0x93, 0x4f, 160), 1));
        painter.drawRect(QRectF(rect()).adjusted(20.5, 20.5, -20.5, -0.5));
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
    const QString head = (brand ? brand->brandName : QString()) + separator + QString::number(year) + separator +
                         (family ? family->familyName : QString());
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

KivoFragranceDetailsViewController::KivoFragranceDetailsViewController(QObject* parent)
    : KivoBaseViewController(parent), shareController_(new FragranceShareController(this, [this] { return fragrance_; }))
{
}

KivoFragranceDetailsViewController::~KivoFragranceDetailsViewController()
{
    if (pyramidTableView_) {
        pyramidTableView_->setDataSource(nullptr);
        pyramidTableView_->setDelegate(nullptr);
    }
}

void KivoFragranceDetailsViewController::setFragrance(FragrancePtr fragrance)
{
    fragrance_ = std::move(fragrance);
}

int KivoFragranceDetailsViewController::pyramidLevelForTap(qreal y, qreal height)
{
    const qreal third = height / 3.0;
    if (y >= 0 && y < third) {
        return 1;
    }
    if (y >= third && y < 2 * third) {
        return 2;
    }
    return 3;
}

QString KivoFragranceDetailsViewController::pyramidImageName(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("pyramid_top");
    case 2:
        return QStringLiteral("pyramid_middle");
    default:
        return QStringLiteral("pyramid_bottom");
    }
}

QString KivoFragranceDetailsViewController::informationLine(const Brand* brand, qint64 year, const Family* family,
                                                            const Note* note)
{
    return informationText(brand, year, family, note).plainText();
}

QString KivoFragranceDetailsViewController::familyKey(const Family& family)
{
    QString key = family.safeName.toLower();
    key.remove(QLatin1Char(' '));
    if (key.contains(QLatin1String("aromatic"))) {
        key = QStringLiteral("aromatic");
    }
    return key;
}

QString KivoFragranceDetailsViewController::scentTitleKey(qint64 genderId)
{
    if (genderId == 2) {
        return QStringLiteral("fragrance.sex.feminine.button_scent");
    }
    if (genderId == 1) {
        return QStringLiteral("fragrance.sex.masculine.button_scent");
    }
    return QStringLiteral("fragrance.sex.shared.button_scent");
}

QList<RecommendationPtr> KivoFragranceDetailsViewController::chooseRecommendations(const Fragrance& fragrance)
{
    RecommendationManager manager;
    if (fragrance.genderId == 1 || fragrance.genderId == 2) {
        return manager.findRecommendationsforFragrance(fragrance, fragrance.genderId);
    }
    return manager.findRecommendationsforFragrance(fragrance);
}

void KivoFragranceDetailsViewController::loadView()
{
    QWidget* root = makeRootView();

    auto* scroll = new ScrollView(root);
    scroll->setObjectName(QStringLiteral("contentScrollView"));
    contentScrollView_ = scroll;
    ConstraintLayout* rootLayout = ConstraintLayout::of(root);
    const QHash<QString, QWidget*> rootViews{{QStringLiteral("contentScrollView"), scroll}};
    rootLayout->addConstraints(QStringLiteral("H:|-0-[contentScrollView]-0-|"), rootViews);
    rootLayout->addConstraints(QStringLiteral("V:|-0-[contentScrollView]-0-|"), rootViews);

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
    // words start beside it.
    for (QWidget* panel : {mainBottleView_.data(), mainPyramidView_.data()}) {
        const bool bottle = panel == mainBottleView_;
        QWidget* picture = bottle ? static_cast<QWidget*>(fragranceImageView_) : pyramidImageView_;
        QWidget* name = bottle ? fragranceNameLabel_.data() : pyramidFragranceNameLabel_.data();
        QWidget* things = bottle ? thingsLabel_.data() : pyramidThingsLabel_.data();
        QWidget* gender = bottle ? static_cast<QWidget*>(genderImageView_) : pyramidGenderImageView_;
        QWidget* button = bottle ? viewPyramidButton_.data() : viewDescriptionButton_.data();
        const QHash<QString, QWidget*> views{{QStringLiteral("picture"), picture}, {QStringLiteral("name"), name},
                                             {QStringLiteral("things"), things}, {QStringLiteral("gender"), gender},
                                             {QStringLiteral("button"), button}};
        ConstraintLayout* layout = ConstraintLayout::of(panel);
        ConstraintLayout::Batch batch(layout);
        layout->addConstraints(bottle ? QStringLiteral("H:|-60-[picture(340)]") : QStringLiteral("H:|-80-[picture(300)]"),
                               views);
        layout->addConstraints(bottle ? QStringLiteral("V:|-50-[picture(480)]") : QStringLiteral("V:|-110-[picture(300)]"),
                               views);
        layout->addConstraints(QStringLiteral("H:|-440-[name]-60-|"), views);
        layout->addConstraints(QStringLiteral("H:|-440-[things]-60-|"), views);
        layout->addConstraints(QStringLiteral("H:|-440-[gender(26)]"), views);
        layout->addConstraints(QStringLiteral("V:|-70-[name]-12-[things]-16-[gender(26)]"), views);
        layout->addConstraints(QStringLiteral("H:|-440-[button]"), views);
        layout->addConstraints(QStringLiteral("V:[button]-40-|"), views);
    }
    {
        const QHash<QString, QWidget*> views{{QStringLiteral("online"), onlineLabel_},
                                             {QStringLiteral("gender"), genderImageView_},
                                             {QStringLiteral("details"), detailsLabel_}};
        ConstraintLayout* layout = ConstraintLayout::of(mainBottleView_);
        ConstraintLayout::Batch batch(layout);
        layout->addConstraints(QStringLiteral("H:|-478-[online]-60-|"), views);
        layout->alignTop(onlineLabel_, genderImageView_, 4);
        layout->addConstraints(QStringLiteral("H:|-440-[details]-60-|"), views);
        layout->addConstraints(QStringLiteral("V:[gender]-24-[details]"), views);
    }
    {
        const QHash<QString, QWidget*> views{{QStringLiteral("gender"), pyramidGenderImageView_},
                                             {QStringLiteral("list"), pyramidTableView_},
                                             {QStringLiteral("button"), viewDescriptionButton_}};
        ConstraintLayout* layout = ConstraintLayout::of(mainPyramidView_);
        ConstraintLayout::Batch batch(layout);
        layout->addConstraints(QStringLiteral("H:|-440-[list]-60-|"), views);
        layout->addConstraints(QStringLiteral("V:[gender]-20-[list]-24-[button]"), views);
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
    // The event names the brand before the screen's own brand is looked up.
    BrandManager brandManager;
    const BrandPtr brand = brandManager.findBrand(fragrance_->brandId, language());
    AnalyticsTracker::shared()->sendEvent(QStringLiteral("fragrance_viewed"), QStringLiteral("fragrance_viewed"),
                                          QStringLiteral("fragrance_viewed"),
                                          {{QStringLiteral("fragrance_name"), fragrance_->name},
                                           {QStringLiteral("brand_name"), brand ? brand->brandName : QString()}});
    StyleManager styleManager;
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
    const QString code = language();
    note_ = NoteManager().findNote(fragrance_->noteId, code);
    brand_ = BrandManager().findBrand(fragrance_->brandId, code);
    story_ = StoryManager().findStory(fragrance_->storyId, code);
    family_ = FamilyManager().findFamily(fragrance_->familyId, code);
    recommendations_ = chooseRecommendations(*fragrance_);
    pyramidLinks_ = PyramidFragranceLinkManager().findForFragrance(*fragrance_);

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

    const QImage bottle = ImageManager::sharedInstance()->largeImageforFragrance(*fragrance_);
    fragranceImageView_->setImage(QPixmap::fromImage(bottle), bottle.isNull() ? QString() : fragrance_->largeImage);

    similarLabel_->setText(text("fragrance.similar_fragrances"));
    if (!recommendations_.isEmpty()) {
        buildGridView(similarLabel_);
    }
    fragranceNameLabel_->setText(fragrance_->name);
    pyramidFragranceNameLabel_->setText(fragrance_->name);
}

void KivoFragranceDetailsViewController::configurePyramid()
{
    pyramidImageView_->setUserInteractionEnabled(true);
    if (fragrance_->showNotes) {
        selectPyramidLevel(1);
        return;
    }
    accords_.clear();
    AccordManager accordManager;
    for (const AccordFragranceLinkPtr& link : AccordFragranceLinkManager().findForFragrance(*fragrance_)) {
        if (AccordPtr accord = link ? accordManager.findAccord(link->accordId) : nullptr) {
            accords_.append(accord);
        }
    }
    pyramidImageView_->setImageName(QStringLiteral("pyramid_accord"));
    pyramidImageView_->setUserInteractionEnabled(false);
    pyramidTableView_->reloadData();
}

void KivoFragranceDetailsViewController::selectPyramidLevel(int level)
{
    pyramidType_ = level;
    pyramidImageView_->setImageName(pyramidImageName(level));
    pyramids_.clear();
    PyramidManager pyramidManager;
    for (const PyramidFragranceLinkPtr& link : pyramidLinks_) {
        if (link && link->pyramidTypeId == level) {
            if (PyramidPtr pyramid = pyramidManager.findPyramid(link->pyramidId)) {
                pyramids_.append(pyramid);
            }
        }
    }
    pyramidTableView_->reloadData();
}

void KivoFragranceDetailsViewController::pyramidTapped(QPointF position)
{
    if (!fragrance_ || !fragrance_->showNotes || !pyramidImageView_->isUserInteractionEnabled()) {
        return;
    }
    selectPyramidLevel(pyramidLevelForTap(position.y(), pyramidImageView_->height()));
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

int KivoFragranceDetailsViewController::numberOfRowsInSection(TableView&, int)
{
    if (!fragrance_) {
        return 0;
    }
    return static_cast<int>(fragrance_->showNotes ? pyramids_.size() : accords_.size());
}

TableViewCell* KivoFragranceDetailsViewController::cellForRowAtIndexPath(TableView& view, const IndexPath& path)
{
    TableViewCell* cell = view.dequeueReusableCell(QString::fromLatin1(kPyramidCell), path);
    if (auto* row = dynamic_cast<PlainTableViewCell*>(cell)) {
        row->setSelectionStyle(TableViewCell::SelectionStyle::Default);
        row->setSeparatorColor(QColor(0xb8, 0x93, 0x4f, 90));
        row->textLabel()->setFont(Fonts::helveticaNeue(16));
        row->textLabel()->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kText.name()));
        if (fragrance_ && fragrance_->showNotes) {
            const PyramidPtr pyramid = pyramids_.value(path.row());
            row->setText(pyramid ? pyramid->name : QString());
        } else {
            const AccordPtr accord = accords_.value(path.row());
            row->setText(accord ? accord->name : QString());
        }
    }
    return cell;
}

void KivoFragranceDetailsViewController::didSelectRowAtIndexPath(TableView& view, const IndexPath& path)
{
    view.deselectRow(path, Animated::Yes);
    if (!fragrance_) {
        return;
    }
    QString name;
    QList<FragrancePtr> fragrances;
    if (fragrance_->showNotes) {
        const PyramidPtr pyramid = pyramids_.value(path.row());
        if (!pyramid) {
            return;
        }
        fragrances = PyramidManager().findFragrancesForPyramid(*pyramid);
        name = pyramid->name;
    } else {
        const AccordPtr accord = accords_.value(path.row());
        if (!accord) {
            return;
        }
        fragrances = AccordManager().findFragrancesForAccord(*accord);
        name = accord->name;
    }
    openResults(fragrances, formatText(text("results.scent.title"), name), QString(), QString());
}

void KivoFragranceDetailsViewController::openResults(const QList<FragrancePtr>& fragrances, const QString& title,
                                                     const QString& headerImage, const QString& headerTitle)
{
    fragrances_ = fragrances;
    fragranceResultsTitle_ = title;
    headerImage_ = headerImage;
    headerTitle_ = headerTitle;
    performSegue(QStringLiteral("show_fragrances_segue"), this);
}

void KivoFragranceDetailsViewController::buildGridView(QWidget* above)
{
    const QString code = language();
    const FamilyPtr family = FamilyManager().findFamily(fragrance_->familyId, code);
    const BrandPtr brand = BrandManager().findBrand(fragrance_->brandId, code);
    const QString columnWidth = QString::asprintf("%.0f", view()->width() / 4.0);
    const int column = columnWidth.toInt();

    const LayoutResource tileResource = KivoNewFragranceCollectionViewCell::layoutResource();
    // Cells of missing recommendations stay empty and do nothing.
    auto tile = [&](int index) -> QWidget* {
        const RecommendationPtr recommendation = recommendations_.value(index);
        if (!recommendation) {
            auto* blank = new QWidget;
            blank->setObjectName(QStringLiteral("emptyCell"));
            return blank;
        }
        QPushButton* button = configureFragranceCell(tileResource, *recommendation, FirstTileTag + index);
        button->setObjectName(QStringLiteral("recommendation_%1").arg(FirstTileTag + index));
        return button;
    };
    auto named = [](QPushButton* button, const char* name) {
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    const QColor white(Qt::white);
    QWidget* familyButton =
        named(buildImageButton(QStringLiteral("button_%1").arg(family ? familyKey(*family) : QString()), QString(),
                               family ? family->familyName : QString(), FamilyTag, white),
              "familyButton_0");
    QWidget* brandButton = named(buildImageButton(QStringLiteral("button_brand"), QString(),
                                                  brand ? brand->brandName : QString(), BrandTag, white),
                                 "brandButton_2");
    QWidget* scentButton = named(buildImageButton(QStringLiteral("button_scent"),
                                                  text(scentTitleKey(fragrance_->genderId).toLatin1().constData()),
                                                  QString(), ScentTag, white),
                                 "scentButton_3");
    QWidget* styleOrTile = nullptr;
    if (fragranceStyle_) {
        styleOrTile = named(buildImageButton(StyleManager::imageForStyle(*fragranceStyle_), QString(),
                                             fragranceStyle_->name, StyleTag, white),
                            "styleButton_9");
    } else {
        styleOrTile = tile(3);
    }

    QWidget* content = contentScrollView_->contentView();
    const QList<QWidget*> row1{familyButton, tile(0), brandButton, tile(1)};
    const QList<QWidget*> row2{tile(2), styleOrTile, tile(3), scentButton};
    {
        ConstraintLayout* layout = ConstraintLayout::of(content);
        QHash<QString, QWidget*> views{{QStringLiteral("above"), above}};
        ConstraintLayout::Batch batch(layout);
        for (int i = 0; i < 4; ++i) {
            views.insert(QStringLiteral("a%1").arg(i), row1[i]);
            views.insert(QStringLiteral("b%1").arg(i), row2[i]);
        }
        for (QWidget* cell : row1 + row2) {
            cell->setParent(content);
            cell->show();
        }
        const QString size = QStringLiteral("(%1)").arg(column);
        layout->addConstraints(QStringLiteral("H:|-0-[a0%1]-0-[a1%1]-0-[a2%1]-0-[a3%1]").arg(size), views);
        layout->addConstraints(QStringLiteral("H:|-0-[b0%1]-0-[b1%1]-0-[b2%1]-0-[b3%1]").arg(size), views);
        for (int i = 0; i < 4; ++i) {
            layout->addConstraints(QStringLiteral("V:[above]-16-[a%1(%2)]-0-[b%1(%2)]").arg(i).arg(kRowHeight), views);
        }
    }
    contentScrollView_->fitContent();
}

void KivoFragranceDetailsViewController::buttonTapped(QWidget* view)
{
    const int tag = tagOf(view);
    qCInfo(lcUi, "I have been tapped: %d", tag);
    if (!fragrance_) {
        return;
    }
    const QString code = language();
    switch (tag) {
    case FamilyTag: {
        const FamilyPtr family = FamilyManager().findFamily(fragrance_->familyId, code);
        if (!family) {
            return;
        }
        const FamilyInfo* info = FamilyPalette::familyWithId(family->familyId);
        openResults(FragranceManager().findFragrancesForFamily(*family, code),
                    formatText(text("results.scent.title"), family->familyName),
                    info ? info->headerImageName() : QString(),
                    info ? Bundle::runTimeLocalizedStringForKey(info->titleKey(), QStringLiteral("")) : QString());
        return;
    }
    case BrandTag:
        if (!brand_) {
            return;
        }
        openResults(FragranceManager().findFragrancesForBrand(*brand_, code),
                    formatText(text("results.brand.title"), brand_->brandName), QString(), QString());
        return;
    case ScentTag: {
        RecommendationManager manager;
        QList<RecommendationPtr> others;
        if (fragrance_->genderId == 2) {
            others = manager.findRecommendationsforFragrance(*fragrance_, 1);
        } else if (fragrance_->genderId == 1) {
            others = manager.findRecommendationsforFragrance(*fragrance_, 2);
        } else {
            others = manager.findRecommendationsforFragrance(*fragrance_);
        }
        FragranceManager fragranceManager;
        QList<FragrancePtr> fragrances;
        for (const RecommendationPtr& recommendation : others) {
            if (FragrancePtr found = fragranceManager.findFragrance(recommendation->recommendationFragranceId, code)) {
                fragrances.append(found);
            }
        }
        openResults(fragrances, QString(), QString(), QString());
        return;
    }
    case StyleTag:
        if (!fragranceStyle_) {
            return;
        }
        openResults(FragranceManager().findFragrancesForFragranceStyle(*fragranceStyle_, code),
                    formatText(text("results.brand.title"), brand_ ? brand_->brandName : QString()),
                    StyleManager::headerImageForStyle(*fragranceStyle_), fragranceStyle_->name);
        return;
    default:
        if (tag >= FirstTileTag && tag < FirstTileTag + 4) {
            if (const RecommendationPtr recommendation = recommendations_.value(tag - FirstTileTag)) {
                pushNewFragranceView(*recommendation);
            }
        }
        return;
    }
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
            results->setFragrances(fragrances_);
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
