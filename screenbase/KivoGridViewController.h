#pragma once

#include "platform/ui/CollectionView.h"
#include "screenbase/KivoBaseViewController.h"

#include <QColor>
#include <QPointer>
#include <QString>

namespace kivo {

// A screen that is one grid over the whole of its root view: the results,
// the styles, a style's fragrances. The screen feeds the grid as its data
// source and delegate. A subclass registers its cells in viewDidLoad and then
// calls feedGrid(), so that no cell is asked for before its class is
// registered; the grid is released when the screen goes.
//
// Ownership: the screen owns its grid (a child of its view).
// Threads: main thread only.
class KivoGridViewController : public KivoBaseViewController,
                               public CollectionViewDataSource,
                               public CollectionViewDelegate {
    Q_OBJECT
public:
    ~KivoGridViewController() override;

protected:
    // The grid is named `gridName`; the root view under it is `ground`.
    KivoGridViewController(KioskServices& services, const QString& gridName, const QColor& ground, QObject* parent);

    // The grid; null until the view is loaded.
    CollectionView* grid() const { return grid_; }
    // Makes this screen the grid's data source and delegate.
    void feedGrid();

    void loadView() override;

private:
    QString gridName_;
    QColor ground_;
    QPointer<CollectionView> grid_;
};

}  // namespace kivo
