/*
 * Builds a screen whose root view is covered by one grid, and leaves the grid without a source
 * until feedGrid() connects it.
 */
#include "screenbase/KivoGridViewController.h"

namespace kivo {

KivoGridViewController::KivoGridViewController(KioskServices& services, const QString& gridName,
                                               const QColor& ground, QObject* parent)
    : KivoBaseViewController(services, parent), gridName_(gridName), ground_(ground)
{
}

KivoGridViewController::~KivoGridViewController()
{
    // Detaches the grid while this object is still whole.
    releaseList(grid_);
}

void KivoGridViewController::feedGrid()
{
    // Needs loadView() first, since it creates grid_.
    grid_->setDataSource(this);
    grid_->setDelegate(this);
}

void KivoGridViewController::loadView()
{
    QWidget* root = makeFilledView(QStringLiteral("view"), ground_);
    grid_ = new CollectionView(root);
    grid_->setObjectName(gridName_);
    fillParent(grid_);
    setView(root);
}

}  // namespace kivo
