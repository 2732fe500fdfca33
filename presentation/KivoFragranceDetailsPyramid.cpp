/*
 * Fills the pyramid panel's table and answers taps on its picture and rows. The fragrance's
 * showNotes flag decides the mode throughout: notes of one level at a time from pyramids_, or all
 * accords from accords_. configurePyramid sets the mode up, pyramidTapped changes the level
 * through selectPyramidLevel, and the table then asks back for its row count and cells. The count,
 * the cells and the row taps must read the same list, or a row would open something other than it
 * shows.
 */
#include "presentation/KivoFragranceDetailsViewController.h"

#include "platform/core/Bundle.h"
#include "platform/ui/PlainTableViewCell.h"
#include "screenbase/KioskServices.h"
#include "screenbase/TextFormat.h"
#include "store/AccordFragranceLinkManager.h"
#include "store/AccordManager.h"
#include "store/PyramidManager.h"
#include "util/Fonts.h"

// The pyramid panel of the details page: the level a tap on the picture
// picks, the notes or accords it lists, and the results list a row opens.

namespace kivo {

namespace {

// Goes into a style sheet through name(), which writes it as "#e8e4dc" and would drop any
// transparency.
const QColor kRowText(0xe8, 0xe4, 0xdc);

}  // namespace

// Splits the picture into three equal bands. At a height of 300, y = 99 gives level 1, 100 gives
// level 2 and 200 gives level 3. Whatever fits neither of the first two bands, a negative y or a
// height of zero included, falls to level 3.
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

// Needs fragrance_ and the panel's views to be in place, as none of them is checked here.
void KivoFragranceDetailsViewController::configurePyramid()
{
    // Switched on first because the accord branch below turns it off, and a view tree reused from
    // the pool may come from a page that did so.
    pyramidImageView_->setUserInteractionEnabled(true);
    if (fragrance_->showNotes) {
        selectPyramidLevel(1);
        return;
    }
    // Cleared before the lookup so that a second call doesn't list the accords twice. Links that
    // are null or lead to no accord are skipped.
    accords_.clear();
    AccordManager& accordManager = services().catalogue().accords;
    for (const AccordFragranceLinkPtr& link : services().catalogue().accordLinks.findForFragrance(*fragrance_)) {
        if (AccordPtr accord = link ? accordManager.findAccord(link->accordId) : nullptr) {
            accords_.append(accord);
        }
    }
    pyramidImageView_->setImageName(QStringLiteral("pyramid_accord"));
    pyramidImageView_->setUserInteractionEnabled(false);
    pyramidTableView_->reloadData();
}

// Rebuilds pyramids_ from the links already loaded, in their order. The reload has to come last,
// since the table's row count is the size of that list.
void KivoFragranceDetailsViewController::selectPyramidLevel(int level)
{
    pyramidType_ = level;
    pyramidImageView_->setImageName(pyramidImageName(level));
    pyramids_.clear();
    PyramidManager& pyramidManager = services().catalogue().pyramids;
    for (const PyramidFragranceLinkPtr& link : pyramidLinks_) {
        if (link && link->pyramidTypeId == level) {
            if (PyramidPtr pyramid = pyramidManager.findPyramid(link->pyramidId)) {
                pyramids_.append(pyramid);
            }
        }
    }
    pyramidTableView_->reloadData();
}

// The picture's own height is the measure, so position has to be in the picture's coordinates.
// Accord pages stop here, as they have no levels to choose from.
void KivoFragranceDetailsViewController::pyramidTapped(QPointF position)
{
    if (!fragrance_ || !fragrance_->showNotes || !pyramidImageView_->isUserInteractionEnabled()) {
        return;
    }
    selectPyramidLevel(pyramidLevelForTap(position.y(), pyramidImageView_->height()));
}

int KivoFragranceDetailsViewController::numberOfRowsInSection(TableView&, int)
{
    if (!fragrance_) {
        return 0;
    }
    return static_cast<int>(fragrance_->showNotes ? pyramids_.size() : accords_.size());
}

// Reused cells may still hold another row's text, so the text is set on every pass, to an empty
// string if the row has no entry. The identifier is the one buildTree registers for
// PlainTableViewCell.
TableViewCell* KivoFragranceDetailsViewController::cellForRowAtIndexPath(TableView& view, const IndexPath& path)
{
    TableViewCell* cell = view.dequeueReusableCell(QString::fromLatin1(kPyramidCell), path);
    if (auto* row = dynamic_cast<PlainTableViewCell*>(cell)) {
        row->setSelectionStyle(TableViewCell::SelectionStyle::Default);
        row->setSeparatorColor(QColor(0xb8, 0x93, 0x4f, 90));
        row->textLabel()->setFont(Fonts::helveticaNeue(16));
        row->textLabel()->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kRowText.name()));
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
    // Comes before the early returns, so the row loses its highlight even when nothing opens.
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
        fragrances = services().catalogue().pyramids.findFragrancesForPyramid(*pyramid);
        name = pyramid->name;
    } else {
        const AccordPtr accord = accords_.value(path.row());
        if (!accord) {
            return;
        }
        fragrances = services().catalogue().accords.findFragrancesForAccord(*accord);
        name = accord->name;
    }
    // Notes and accords share one title pattern, filled with the name of the tapped row; these
    // lists have no header picture or header title.
    openResults(fragrances, formatText(Bundle::runTimeLocalizedStringForKey(QStringLiteral("results.scent.title"), QStringLiteral("")), name), QString(), QString());
}

}  // namespace kivo
