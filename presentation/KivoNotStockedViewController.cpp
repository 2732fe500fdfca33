/*
 * Suggests stocked alternatives to one fragrance, up to four tiles along the foot of the page,
 * with buttons for a new draw and for the fragrance's family. The first appearance and each tap on
 * the match button run loadRecommendations, which filters and shuffles the suggestions, replaces
 * the tiles and lets arrangeTiles place them. A tapped tile finds its suggestion through its tag,
 * a position in recommendations_, so the list and the tiles have to be replaced together.
 */
#include "presentation/KivoNotStockedViewController.h"

#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Bundle.h"
#include "platform/core/LanguageUtil.h"
#include "platform/ui/ConstraintLayout.h"
#include "screenbase/Gender.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoNewFragranceCollectionViewCell.h"
#include "screenbase/Labels.h"
#include "screenbase/TextFormat.h"
#include "store/FamilyManager.h"
#include "store/FragranceManager.h"
#include "store/RecommendationManager.h"
#include "util/Fonts.h"
#include "util/Shuffle.h"

#include <QEvent>
#include <QHBoxLayout>

namespace kivo {

const QString KivoNotStockedViewController::kIdentifier = QStringLiteral("not_stocked_view");

namespace {

QString text(const char* key)
{
    return Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key));
}

// The parent owns the label. The colour goes into a style sheet and must be written as one expects
// it, such as "#1c1c1e". Word wrap lets a long translation grow downwards, which the minimum
// heights in loadView allow for.
QLabel* makeLabel(QWidget* parent, const char* name, const QFont& font, const char* colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
    return label;
}

QPushButton* makeOutlinedButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(Fonts::avenirHeavy(15));
    // The same 46 that loadView gives the row holding the buttons; change both together.
    button->setFixedHeight(46);
    // A black border two points wide around a clear face.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: black; background: transparent; border: 2px solid black; padding: 0 20px; }"
        " QPushButton:pressed { background: #d9d9d9; }"));
    return button;
}

}  // namespace

KivoNotStockedViewController::KivoNotStockedViewController(KioskServices& services, QObject* parent)
    : KivoBaseViewController(services, parent)
{
}

KivoNotStockedViewController::~KivoNotStockedViewController() = default;

// Takes effect at the next loadRecommendations. A null fragrance is allowed and leads to a page
// without tiles or family button.
void KivoNotStockedViewController::setFragrance(FragrancePtr fragrance)
{
    fragrance_ = std::move(fragrance);
}

// Handles both kinds of placeholder: formatText fills its own, then the bracketed words are
// treated as literal text. A line that still reads "Based on [Fragrance] by [Brand]" becomes
// "Based on Iris" for the name "Iris". The blank before "by" belongs to the removed text, so none
// is left behind.
QString KivoNotStockedViewController::basedOnText(const QString& format, const QString& fragranceName)
{
    QString line = formatText(format, fragranceName);
    line.replace(QStringLiteral("[Fragrance]"), fragranceName);
    line.remove(QStringLiteral(" by [Brand]"));
    return line;
}

void KivoNotStockedViewController::loadView()
{
    QWidget* root = makeFilledView(QStringLiteral("view"), Qt::white);

    titleLabel_ = makeLabel(root, "titleLabel", Fonts::avenirHeavy(26), "#1c1c1e");
    basedOnLabel_ = makeLabel(root, "basedOnLabel", Fonts::helveticaNeueItalic(19), "#3a3a3c");
    basedOnLabel_->setTextFormat(Qt::PlainText);  // it names a catalogue fragrance
    recommendLabel_ = makeLabel(root, "recommendLabel", Fonts::helveticaNeueLight(16), "#1c1c1e");
    recommendLabel_->setTextFormat(Qt::RichText);
    // The two buttons side by side, centred under the explanation.
    auto* buttons = new QWidget(root);
    buttons->setObjectName(QStringLiteral("buttonsView"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    matchButton_ = makeOutlinedButton(buttons, "matchButton");
    familyButton_ = makeOutlinedButton(buttons, "familyButton");
    // Stays hidden until loadRecommendations has found a family with a name. A hidden button takes
    // no room in the row, so the match button then stands centred alone.
    familyButton_->hide();
    row->addWidget(matchButton_);
    row->addWidget(familyButton_);
    tilesView_ = new QWidget(root);
    tilesView_->setObjectName(QStringLiteral("recommendationsView"));

    // The keys are the names in square brackets in the format strings below and have to match
    // them.
    const QHash<QString, QWidget*> views{
        {QStringLiteral("titleLabel"), titleLabel_},       {QStringLiteral("basedOnLabel"), basedOnLabel_},
        {QStringLiteral("recommendLabel"), recommendLabel_}, {QStringLiteral("buttonsView"), buttons},
        {QStringLiteral("recommendationsView"), tilesView_}};
    ConstraintLayout* layout = ConstraintLayout::of(root);
    layout->addConstraints(QStringLiteral("H:|-40-[titleLabel]-40-|"), views);
    layout->addConstraints(QStringLiteral("H:|-40-[basedOnLabel]-40-|"), views);
    layout->addConstraints(QStringLiteral("H:|-150-[recommendLabel]-150-|"), views);
    // Stacks from the top only, so a longer explanation pushes the buttons down. The explanation
    // starts no higher than 26 + 34 + 8 + 26 + 12 = 106.
    layout->addConstraints(
        QStringLiteral("V:|-26-[titleLabel(>=34)]-8-[basedOnLabel(>=26)]-12-[recommendLabel]-18-[buttonsView(46)]"), views);
    // Fixes only the foot and height of the tile strip. Its width depends on the number of tiles
    // and comes from arrangeTiles.
    layout->addConstraints(QStringLiteral("V:[recommendationsView(%1)]-0-|").arg(kTileHeight), views);
    layout->centerX(tilesView_);
    layout->centerX(buttons);
    // Lets eventFilter see the root's resizes, which the tiles need because their geometry is set
    // by hand.
    root->installEventFilter(this);
    setView(root);

    connect(matchButton_, &QPushButton::clicked, this, [this] { newMatch(); });
    connect(familyButton_, &QPushButton::clicked, this, [this] { openFamily(); });
}

void KivoNotStockedViewController::viewDidLoad()
{
    KivoBaseViewController::viewDidLoad();

    // QLabel hands out its font as read-only, so a copy is changed and set back.
    QFont titleFont = titleLabel_->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    titleLabel_->setFont(titleFont);
    titleLabel_->setText(text("not_stocked.recommendations.title"));

    // Eighteen points between the lines of the explanation.
    setSpacedText(recommendLabel_, text("not_stocked.recommended"), 18);

    matchButton_->setText(text("not_stocked.new_match"));
    // Measured after setText, since the hint depends on the text. A hint of 150 gives the minimum
    // of 220, a hint of 200 gives 240.
    matchButton_->setFixedWidth(qMax(220, matchButton_->sizeHint().width() + 40));
}

void KivoNotStockedViewController::viewWillAppear(Animated animated)
{
    KivoBaseViewController::viewWillAppear(animated);
    // Loading once keeps the same suggestions when the customer comes back from another page; only
    // the match button draws again.
    if (!viewHasLoaded_) {
        viewHasLoaded_ = true;
        loadRecommendations();
    }
    setScreenName(QStringLiteral("Not Stocked"));
    // Sent on each appearance, with an empty name when there is no fragrance.
    services().tracker().sendEvent(QStringLiteral("ui_action"), QStringLiteral("out_of_stock"),
                                   fragrance_ ? fragrance_->name : QString());
}

// Draws again from the same catalogue query, so a tile can come back. With four or fewer stocked
// suggestions only their order can change.
void KivoNotStockedViewController::newMatch()
{
    loadRecommendations();
}

// Tiles are created from the first slot on without gaps, so a position in this list is also the
// tile's place in the strip. Empty slots are skipped.
QList<QPushButton*> KivoNotStockedViewController::recommendationCells() const
{
    QList<QPushButton*> cells;
    for (const QPointer<QPushButton>& cell :
         {recommendationCell1_, recommendationCell2_, recommendationCell3_, recommendationCell4_}) {
        if (cell) {
            cells.append(cell);
        }
    }
    return cells;
}

// The order matters: the list is settled first, the old tiles go, the buttons are sized, and the
// new tiles are made from the list before arrangeTiles counts them.
void KivoNotStockedViewController::loadRecommendations()
{
    const QString language = LanguageUtil::userLanguage();
    QList<RecommendationPtr> found;
    if (fragrance_) {
        RecommendationManager& manager = services().catalogue().recommendations;
        found = isGendered(fragrance_->genderId)
                    ? manager.findRecommendationsforFragrance(*fragrance_, fragrance_->genderId)
                    : manager.findRecommendationsforFragrance(*fragrance_);
    }
    // Only what the shop stocks is suggested: a fragrance it does not stock
    // would be a blank tile the customer cannot buy.
    FragranceManager& fragrances = services().catalogue().fragrances;
    // Filtering before the cut to four lets stocked suggestions further down the list fill the
    // tiles. It also drops null entries, which the dereference in the tile loop and in
    // buttonTapped relies on. The captures by reference are fine because removeIf runs the lambda
    // at once.
    found.removeIf([&fragrances, &language](const RecommendationPtr& recommendation) {
        const FragrancePtr suggested =
            recommendation ? fragrances.findFragrance(recommendation->recommendationFragranceId, language) : nullptr;
        return !suggested || !suggested->stocked;
    });
    // The whole shuffled list is kept, although only its first four entries become tiles.
    shuffle(found);
    recommendations_ = found;

    for (QPointer<QPushButton>* cell :
         {&recommendationCell1_, &recommendationCell2_, &recommendationCell3_, &recommendationCell4_}) {
        // Deletes at once, which works because a new draw starts from the match button and not
        // from a tile. On the first load the slots are empty and the delete does nothing.
        delete cell->data();
        *cell = nullptr;
    }

    family_ = fragrance_ ? services().catalogue().families.findFamily(fragrance_->familyId, language) : nullptr;
    const QString name = fragrance_ ? fragrance_->name : QString();
    basedOnLabel_->setText(basedOnText(text("not_stocked.based_on"), name));

    // The family's list: its button says which list it opens.
    if (family_ && !family_->familyName.isEmpty()) {
        familyButton_->setText(formatText(text("results.scent.title"), family_->familyName));
        familyButton_->setFixedWidth(qMax(220, familyButton_->sizeHint().width() + 40));
        familyButton_->show();
    } else {
        familyButton_->hide();
    }
    // Follows the show or hide above, because the row's hint leaves out a hidden button. Two
    // buttons of 220 need 220 + 24 + 220 = 464, the match button alone 220.
    ConstraintLayout::of(view())->setWidth(familyButton_->parentWidget(),
                                           familyButton_->parentWidget()->sizeHint().width());

    // Four tiles from the first four suggestions; with fewer, the ones there
    // are (never a tile past the end of the list).
    {
        const int count = int(qMin<qsizetype>(4, recommendations_.size()));
        QPointer<QPushButton>* cells[] = {&recommendationCell1_, &recommendationCell2_, &recommendationCell3_,
                                          &recommendationCell4_};
        for (int i = 0; i < count; ++i) {
            // Tags count from 1, so the tile at index 0 gets tag 1; buttonTapped subtracts the one
            // again.
            QPushButton* tile = configureFragranceCell(KivoNewFragranceCollectionViewCell::layoutResource(),
                                                       *recommendations_.at(i), i + 1);
            tile->setObjectName(QStringLiteral("recommendationCell%1").arg(i + 1));
            tile->setParent(tilesView_);
            // Qt keeps a child added to a parent already on screen hidden until it is shown.
            tile->show();
            *cells[i] = tile;
        }
    }
    arrangeTiles();
}

void KivoNotStockedViewController::arrangeTiles()
{
    // Side by side with no gaps, each a quarter of the view less a point,
    // their bottoms on the view's bottom.
    const int width = QString::asprintf("%.0f", view()->width() / 4.0 - 1).toInt();
    const QList<QPushButton*> tiles = recommendationCells();
    for (int i = 0; i < tiles.size(); ++i) {
        tiles[i]->setGeometry(i * width, 0, width, kTileHeight);
    }
    ConstraintLayout* layout = ConstraintLayout::of(view());
    // The strip is as wide as its tiles, so two tiles of 255 make 510 and stand centred. The
    // minimum of 1 keeps the width positive when there are none.
    layout->setWidth(tilesView_, qMax(1, int(tiles.size()) * width));
    layout->apply();
}

bool KivoNotStockedViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Only reacts to the resize and passes the event on, so the base class still sees it.
    if (watched == view() && event->type() == QEvent::Resize) {
        arrangeTiles();
    }
    return KivoBaseViewController::eventFilter(watched, event);
}

void KivoNotStockedViewController::buttonTapped(QWidget* view)
{
    const int tag = tagOf(view);
    // A tag is valid from 1 to the number of tiles shown, at most four; anything else is ignored
    // before it can index past the list. Tag 3 opens the entry at index 2.
    if (tag < 1 || tag > 4 || tag > recommendations_.size()) {
        return;
    }
    pushNewFragranceView(*recommendations_.at(tag - 1));
}

// The title uses the same format as the button, so the list opens under the words the customer
// tapped. Without a family the list stays empty.
void KivoNotStockedViewController::openFamily()
{
    ResultsList family;
    if (family_) {
        family.fragrances = FragranceList::ofFamily(services().catalogue().fragrances, *family_, LanguageUtil::userLanguage());
        family.title = formatText(text("results.scent.title"), family_->familyName);
    }
    open(Routes::familyFragrances, family, familyButton_);
}

}  // namespace kivo
