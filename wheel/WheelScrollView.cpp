/*
 * Lays the item pictures out on a circle and keeps their order as the wheel turns. loadWheelView
 * creates the items once, and from then on rePositionElements only reorders the indexes in
 * itemsImageViewArray and moves the centre of the item that changes ends. upperBoundIndex_ and
 * lowerBoundIndex_ hold the circle places of the list's first and last entry and shift together
 * with it.
 */
#include "wheel/WheelScrollView.h"

#include "platform/core/Logging.h"

#include <cmath>

namespace kivo {

namespace {

// The ring's angle factor per degree: 3.14, not pi, as the wheel has always
// been laid out.
constexpr double kRingAngleFactor = 3.14 / 180.0;

}  // namespace

// The half width loses its fraction before the offset comes off: a frame 301 wide with an offset
// of 35 gives 150 - 35 = 115.
WheelScrollView::WheelScrollView(const Settings& settings)
    : frame_(settings.frame),
      radius_(static_cast<qint64>(settings.frame.width() / 2) - settings.radiusOffset),
      angle_(settings.angle),
      itemsArray_(settings.itemsArray),
      noOfVisibleItems_(settings.noOfVisibleItems),
      size_(settings.itemSize),
      bufferElements_(settings.bufferElements)
{
}

// Angle 0 lies right of the centre, and since y grows downwards, negative angles lie above it.
QPointF WheelScrollView::centerForAngle(float t) const
{
    const double r = static_cast<double>(radius_);
    return {frame_.width() / 2 + r * std::cos(t), frame_.height() / 2 + r * std::sin(t)};
}

// Place 0 is at angle 0. With 180 degrees over 13 items, place 7 is at about 96.9 degrees, one
// spacing past place 6 at about 83.1.
QPointF WheelScrollView::centerForRingPosition(qint64 n) const
{
    if (noOfVisibleItems_ == 0) {
        return centerForAngle(0.0F);
    }
    const auto t = static_cast<float>(angle_ * static_cast<double>(n) / static_cast<double>(noOfVisibleItems_) *
                                      kRingAngleFactor);
    return centerForAngle(t);
}

// Call this once, after the landscape flag is set: the padded names stay in itemsArray_, so a
// second call with buffer elements would pad them again.
void WheelScrollView::loadWheelView()
{
    const qint64 count = itemsArray_.size();
    const qint64 half = bufferElements_ / 2;
    // An empty list is left alone, as the remainders below would divide by zero.
    if (count > 0) {
        for (qint64 i = 0; i < bufferElements_; ++i) {
            // The first half of the buffer copies names from the end to the front, the rest from
            // the front to the end: A B C D with 2 buffer elements becomes D A B C D A.
            if (i < half) {
                const qint64 from = i + itemsArray_.size() - half;
                itemsArray_.insert(i, itemsArray_.at(((from % itemsArray_.size()) + itemsArray_.size()) %
                                                     itemsArray_.size()));
            } else {
                itemsArray_.append(itemsArray_.at(i % itemsArray_.size()));
            }
        }
    }
    qCDebug(lcWheel, "%s", qPrintable(itemsArray_.join(QStringLiteral(", "))));

    const double width = isItemImageLandscape_ ? 1.5 * static_cast<double>(size_) : static_cast<double>(size_);
    const double firstOffset = std::ceil(static_cast<double>(count) / 2.0);
    items_.clear();
    itemsImageViewArray.clear();
    for (qint64 i = 0; i < itemsArray_.size(); ++i) {
        WheelItem item;
        item.imageName = itemsArray_.at(i);
        item.size = QSizeF(width, static_cast<double>(size_));
        float t = 0.0F;
        if (noOfVisibleItems_ != 0) {
            // Centres the row on angle 0: with 13 names firstOffset is 7, so item 0 lies at about
            // -83 degrees, item 6 at 0 and item 12 at about 83.
            t = static_cast<float>(angle_ * (static_cast<double>(i) + 1.0 - firstOffset) /
                                   static_cast<double>(noOfVisibleItems_) * kRingAngleFactor);
        }
        item.center = centerForAngle(t);
        // Without buffer elements the middle case always applies and the tag is simply i.
        qint64 tag = 0;
        if (i < half) {
            tag = i + count - half - bufferElements_ + 1;
        } else if (i < count - bufferElements_ + half) {
            tag = i - half;
        } else {
            tag = i + bufferElements_ - half - count;
        }
        item.tag = static_cast<int>(tag);
        item.zOrder = static_cast<int>(i);
        items_.append(item);
        itemsImageViewArray.append(static_cast<int>(i));
    }
    // These match the angles above: 13 names give places -6 to 6, 14 names give -6 to 7.
    upperBoundIndex_ = -(count / 2) + (count % 2 == 0 ? 1 : 0);
    lowerBoundIndex_ = count / 2;
}

void WheelScrollView::rePositionElements(qint64 k)
{
    const qint64 n = itemsImageViewArray.size();
    if (n == 0) {
        return;
    }
    for (qint64 step = 0; step < std::abs(k); ++step) {
        if (k > 0) {
            ++lowerBoundIndex_;
            ++upperBoundIndex_;
            // Without buffer elements this is the front entry itself, so the first item goes to
            // the back. Appending before removing keeps the index valid and the length at n.
            itemsImageViewArray.append(itemsImageViewArray.at(qBound<qint64>(0, bufferElements_, n - 1)));
            itemsImageViewArray.removeFirst();
            // Only the entry that changed ends gets a new centre; it continues the row one place
            // beyond the former last one.
            itemAt(n - 1).center = centerForRingPosition(lowerBoundIndex_);
        } else {
            --lowerBoundIndex_;
            --upperBoundIndex_;
            itemsImageViewArray.prepend(itemsImageViewArray.at(qBound<qint64>(0, n - 1 - bufferElements_, n - 1)));
            itemsImageViewArray.removeLast();
            itemAt(0).center = centerForRingPosition(upperBoundIndex_);
        }
    }
}

}  // namespace kivo
