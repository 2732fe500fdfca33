#include "presentation/KivoFragranceDetailsViewController.h"

#include "presentation/DetailsViewPool.h"
#include "presentation/SimilarFragrancesGrid.h"
#include "screenbase/KioskServices.h"

#include "platform/ui/BandedPaint.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PlainTableViewCell.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextScale.h"
#include "util/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// The details page's view tree: built once, with its panels, labels and
// layout rules, or taken from the pool a closed page left it in.

namespace kivo {

namespace {

const QColor kGold(0xd9, 0xb7, 0x79);
const QColor kText(0xe8, 0xe4, 0xdc);
const QColor kQuiet(0xb4, 0xad, 0xa2);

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
        // The frame's four sides as one-pixel fills (20 inside the sides and
        // the top, on the last row), meeting without overlap, so the corners
        // are no darker than the sides: what a one-pixel pen draws, without
        // the cost of stroking the outline of a whole panel.
        const QColor frame(0xb8, 0x93, 0x4f, 160);
        const int w = width() - 40;
        const int h = height() - 20;
        QList<QRect> sides;
        if (w > 0 && h > 0) {
            sides.append(QRect(20, 20, w, 1));
            if (h > 1) {
                sides.append(QRect(20, height() - 1, w, 1));
                sides.append(QRect(20, 21, 1, h - 2));
                if (w > 1) {
                    sides.append(QRect(width() - 21, 21, 1, h - 2));
                }
            }
        }
        // In bands, ground then frame, so the raster engine starts no
        // painting threads for the ground or the tall sides.
        BandedPaint::paint(painter, rect(), [&](QPainter& band, const QRect& rows) {
            band.fillRect(rows, KivoBaseViewController::groundColor());
            for (const QRect& side : sides) {
                if (side.intersects(rows)) {
                    band.fillRect(side & rows, frame);
                }
            }
        });
    }
};

}  // namespace

void KivoFragranceDetailsViewController::loadView()
{
    QWidget* root = makeRootView();
    if (std::unique_ptr<QWidget> tree = pool_ ? pool_->take(services().textScale()) : nullptr) {
        auto* scroll = qobject_cast<ScrollView*>(tree.get());
        if (scroll != nullptr) {
            tree.release()->setParent(root);
            adoptTree(scroll);
            fillParent(scroll);
            scroll->show();
            setView(root);
            return;
        }
    }
    buildTree(root);
    setView(root);
}

// The grid's title: 24 points at the normal size; with large text as high as
// its centred line needs for its ink, accents over capitals included.
int KivoFragranceDetailsViewController::similarLabelHeight() const
{
    const int height = TextScale::linesHeight(similarLabel_, 1, 24);
    if (services().textScale() == TextScale::kNormal) {
        return height;
    }
    const QFontMetricsF metrics(similarLabel_->font());
    const QRectF ink = metrics.tightBoundingRect(similarLabel_->text());
    // Centred, the line's baseline stands at (h - line) / 2 + ascent.
    const qreal line = metrics.height();
    const qreal above = line - 2 * (metrics.ascent() + ink.top());
    const qreal below = 2 * (metrics.ascent() + ink.bottom()) - line;
    return std::max({height, static_cast<int>(std::ceil(above)) + 2, static_cast<int>(std::ceil(below)) + 2});
}

void KivoFragranceDetailsViewController::applyTextScale(qreal scale)
{
    if (grid_ == nullptr || similarLabel_ == nullptr) {
        return;
    }
    grid_->setTextScale(scale);
    ConstraintLayout::of(similarLabel_->parentWidget())->setHeight(similarLabel_, similarLabelHeight());
}

void KivoFragranceDetailsViewController::adoptTree(ScrollView* scroll)
{
    contentScrollView_ = scroll;
    const auto find = [scroll]<typename View>(QPointer<View>& member, const char* name) {
        member = scroll->findChild<View*>(QString::fromLatin1(name));
    };
    find(mainBottleView_, "mainBottleView");
    find(mainPyramidView_, "mainPyramidView");
    find(fragranceImageView_, "fragranceImageView");
    find(fragranceNameLabel_, "fragranceNameLabel");
    find(pyramidFragranceNameLabel_, "pyramidFragranceNameLabel");
    find(thingsLabel_, "thingsLabel");
    find(pyramidThingsLabel_, "pyramidThingsLabel");
    find(genderImageView_, "genderImageView");
    find(pyramidGenderImageView_, "pyramidGenderImageView");
    find(onlineLabel_, "onlineLabel");
    find(detailsLabel_, "detailsLabel");
    find(pyramidImageView_, "pyramidImageView");
    find(pyramidTableView_, "pyramidTableView");
    find(similarLabel_, "similarLabel");
    find(grid_, "similarGrid");
    find(viewPyramidButton_, "viewPyramidButton");
    find(viewDescriptionButton_, "viewDescriptionButton");
    find(pyramidPageButton_, "pyramidPageButton");
    // As a new tree stands: the bottle panel at the top, no grid yet.
    showBottle();
    similarLabel_->show();
    grid_->setCells({});
    grid_->hide();
    scroll->verticalScrollBar()->setValue(0);
}

void KivoFragranceDetailsViewController::buildTree(QWidget* root)
{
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
    grid_ = new SimilarFragrancesGrid(content);
    grid_->setTextScale(services().textScale());
    grid_->hide();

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
                                         {QStringLiteral("similarLabel"), similarLabel_},
                                         {QStringLiteral("grid"), grid_}};
    ConstraintLayout* layout = ConstraintLayout::of(content);
    ConstraintLayout::Batch batch(layout);
    layout->addConstraints(QStringLiteral("H:|-0-[bottle]-0-|"), views);
    layout->addConstraints(QStringLiteral("H:|-0-[pyramid]-0-|"), views);
    layout->addConstraints(QStringLiteral("V:|-0-[bottle(%1)]-28-[similarLabel]").arg(kPanelHeight), views);
    layout->setHeight(similarLabel_, similarLabelHeight());
    layout->alignTop(mainPyramidView_, mainBottleView_);
    layout->setHeight(mainPyramidView_, kPanelHeight);
    layout->addConstraints(QStringLiteral("H:|-0-[similarLabel]-0-|"), views);
    // The grid below its title, as high as its rows need.
    layout->addConstraints(QStringLiteral("H:|-0-[grid]-0-|"), views);
    layout->addConstraints(QStringLiteral("V:[similarLabel]-16-[grid]"), views);
    scroll->setContentBottomInset(0);
    // Beside the switch back to the bottle.
    ConstraintLayout* pyramidPanel = ConstraintLayout::of(mainPyramidView_);
    pyramidPanel->addConstraints(QStringLiteral("H:[viewDescriptionButton]-16-[pyramidPageButton]"));
    pyramidPanel->addConstraints(QStringLiteral("V:[pyramidPageButton]-40-|"));
    pyramidTableView_->registerClass<PlainTableViewCell>(QString::fromLatin1(kPyramidCell));
    pyramidTableView_->setRowHeight(40);
}

}  // namespace kivo
