#pragma once

#include "screenbase/Handoff.h"
#include "screenbase/KivoGridViewController.h"
#include "store/Records.h"


#include <memory>

namespace kivo {

// The results screen: a grid of fragrance tiles for a list that the opener
// chose (a brand's, an ingredient's, a family's, a style's), under a picture
// header, an ingredient header or none. It runs no search of its own; it
// looks up each tile's brand. A stocked fragrance opens its details page, one
// the shop does not stock the not-stocked page.
//
// Ownership: the screen owns its grid (through its base) and its brand
// lookup; it shares the records it is given.
// Threads: main thread only.
class KivoFragrancesResultsViewController : public KivoGridViewController,
                                            public FragranceListReceiver,
                                            public ResultsHeaderReceiver {
    Q_OBJECT
public:
    static const QString kIdentifier;  // "results_view"

    explicit KivoFragrancesResultsViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoFragrancesResultsViewController() override;

    void setFragrances(const QList<FragrancePtr>& fragrances) override;
    // A family's list is read page by page: a tile's fragrance is read as
    // the tile comes into view.
    void setFragranceList(const FragranceList& fragrances) override;
    void setResultsTitle(const QString& title) override;
    void setHeaderImage(const QString& imageName) override;
    void setHeaderTitle(const QString& title) override;
    void setNote(NoteConsolidatedPtr note) override;

    // Every tile's fragrance (the whole list read).
    QList<FragrancePtr> fragrances() const { return fragrances_.toList(); }
    const FragranceList& fragranceList() const { return fragrances_; }
    QString headerImage() const { return headerImage_; }
    QString headerTitle() const { return headerTitle_; }
    NoteConsolidatedPtr note() const { return note_; }
    FragrancePtr selectedFragrance() const { return selectedFragrance_; }
    CollectionView* fragrancesCollectionView() const { return grid(); }

    // Whether the grid has a header section: a header picture, else a note.
    bool hasHeader() const;
    // The tile size for a view of `viewSize`: a quarter of its width, and the
    // larger of 349 points and 350/768 of its height.
    static QSizeF tileSize(const QSizeF& viewSize);

    int numberOfSectionsInCollectionView(CollectionView& view) override;
    int numberOfItemsInSection(CollectionView& view, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    QSizeF sizeForItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    bool shouldSelectItemAtIndexPath(CollectionView& view, const IndexPath& path) override;
    void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& path) override;

    void prepareForSegue(StoryboardSegue& segue, QObject* sender) override;

protected:
    void viewDidLoad() override;

private:
    int tileSection() const { return hasHeader() ? 1 : 0; }

    FragranceList fragrances_;
    QString headerImage_;
    QString headerTitle_;
    NoteConsolidatedPtr note_;
    FragrancePtr selectedFragrance_;
};

}  // namespace kivo
