/*
 * Passes the parent on to ReusableCell and adds no state.
 */
#include "platform/ui/CollectionViewCell.h"

namespace kivo {

CollectionViewCell::CollectionViewCell(QWidget* parent) : ReusableCell(parent) {}

CollectionViewCell::~CollectionViewCell() = default;

}  // namespace kivo
