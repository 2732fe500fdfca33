#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QtGlobal>

#include <cmath>

namespace kivo {

// One picture of the wheel's item ring. Its centre is in the turning
// element's own coordinates; its transform applies about that centre.
struct WheelItem {
    QString imageName;
    int tag = 0;
    int zOrder = 0;  // creation order: a later item lies above an earlier one
    QPointF center;
    QSizeF size;
    QTransform transform;

    // The order items are stacked in, for drawing and for taps: by creation,
    // except that the enlarged item lies above its neighbours, which it
    // would otherwise hide under.
    int stackingOrder() const
    {
        const bool enlarged = std::hypot(transform.m11(), transform.m12()) > 1.01;
        return enlarged ? zOrder + kAboveTheRing : zOrder;
    }
    static constexpr int kAboveTheRing = 1 << 20;
};

// The turning element of the wheel: the frame the wheel picture fills and the
// ring of item pictures laid out on a circle inside it. A plain model, drawn
// by WheelScrollViewManager; nothing here paints or takes events.
//
// Ownership: owned by its WheelRotationEngine.
// Threads: the thread of its engine (the wheel screen's, the main thread).
class WheelScrollView {
public:
    struct Settings {
        QRectF frame;
        qint64 radiusOffset = 0;
        double angle = 0;
        QStringList itemsArray;
        qint64 noOfVisibleItems = 0;
        qint64 itemSize = 0;
        // Handed over with the rest, but the engine does the enlarging: the
        // turning element reads neither.
        bool zoomEffect = false;
        double zoomFactor = 0;
        qint64 bufferElements = 0;
    };

    // initWithFrame:andRadiusOffset:andAngle:andItemsArray:...
    explicit WheelScrollView(const Settings& settings);

    void setItemImageLandscape(bool landscape) { isItemImageLandscape_ = landscape; }
    bool isItemImageLandscape() const { return isItemImageLandscape_; }

    // Pads the item list with the buffer elements and places one item per
    // name on the ring.
    void loadWheelView();
    // Moves the ring by k places, |k| times one place (see the .cpp).
    void rePositionElements(qint64 k);

    QRectF frame() const { return frame_; }
    QPointF center() const { return frame_.center(); }
    qint64 radius() const { return radius_; }
    qint64 bufferElements() const { return bufferElements_; }
    qint64 noOfVisibleItems() const { return noOfVisibleItems_; }
    const QStringList& itemsArray() const { return itemsArray_; }
    qint64 upperBoundIndex() const { return upperBoundIndex_; }
    qint64 lowerBoundIndex() const { return lowerBoundIndex_; }

    // The turning element's transform, about its centre.
    QTransform transform;

    // The items in ring order (the list rotates as the wheel turns). Each
    // entry indexes items(); with buffer elements one item may stand in the
    // ring twice.
    QList<int> itemsImageViewArray;
    QList<WheelItem>& items() { return items_; }
    const QList<WheelItem>& items() const { return items_; }
    WheelItem& itemAt(qsizetype ringPosition) { return items_[itemsImageViewArray.at(ringPosition)]; }
    const WheelItem& itemAt(qsizetype ringPosition) const { return items_[itemsImageViewArray.at(ringPosition)]; }

    // Where an item at ring position n is centred, in the turning element's
    // coordinates.
    QPointF centerForRingPosition(qint64 n) const;

private:
    QPointF centerForAngle(float t) const;

    QRectF frame_;
    qint64 radius_;
    double angle_;
    QStringList itemsArray_;
    qint64 noOfVisibleItems_;
    qint64 size_;
    qint64 bufferElements_;
    bool isItemImageLandscape_ = false;
    qint64 upperBoundIndex_ = 0;
    qint64 lowerBoundIndex_ = 0;
    QList<WheelItem> items_;
};

}  // namespace kivo
