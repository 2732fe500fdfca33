/*
 * Turns a list of rules about a container's children into widget geometry. The calls that add a
 * rule put it in the shared list and then run apply(), which drops rules of vanished views,
 * resolves the horizontal axis, then the vertical, and sets the rounded frames. The horizontal
 * axis goes first because a height for width reads the width just found. An event filter on the
 * container runs the same pass when it is resized or shown or gets a layout request, and a live
 * Batch puts the pass off until it ends.
 */
#include "platform/ui/ConstraintLayout.h"

#include "platform/core/Logging.h"

#include <QEvent>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace kivo {

ConstraintLayout::ConstraintLayout(QWidget* container) : QObject(container), container_(container)
{
    setObjectName(QStringLiteral("constraintLayout"));
    // The container is used at once, so it must not be null.
    container_->installEventFilter(this);
}

ConstraintLayout::~ConstraintLayout() = default;

ConstraintLayout* ConstraintLayout::of(QWidget* container)
{
    if (!container) {
        return nullptr;
    }
    // Direct children only, so that the layout of a nested container is not taken for this one's.
    if (auto* existing = container->findChild<ConstraintLayout*>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new ConstraintLayout(container);
}

QWidget* ConstraintLayout::container() const
{
    return container_;
}

QString ConstraintLayout::lastError() const
{
    return lastError_;
}

int ConstraintLayout::constraintCount() const
{
    return int(rules_.size());
}

// Always returns false, so that a caller can record the error and give up in one statement.
bool ConstraintLayout::fail(const QString& format, const QString& why)
{
    lastError_ = QStringLiteral("%1: %2").arg(format, why);
    qCWarning(lcUi, "Layout rule \"%s\" not added: %s", qPrintable(format), qPrintable(why));
    return false;
}

bool ConstraintLayout::addConstraints(const QString& visualFormat, const QHash<QString, QWidget*>& views)
{
    // Parsed into a list of its own first: a string that fails halfway leaves rules_ as it was.
    QList<Rule> rules;
    if (!parse(visualFormat, views, rules)) {
        return false;
    }
    for (const Rule& rule : rules) {
        // A size replaces the earlier one of the same view and axis: 44 after 30 leaves one rule
        // of 44. The other kinds are appended, and there the earlier rule wins.
        if (rule.kind == Kind::Size) {
            setFixed(rule.view, rule.axis, rule.value);
        } else {
            rules_.append(rule);
        }
    }
    lastError_.clear();
    apply();
    return true;
}

void ConstraintLayout::setFixed(QWidget* view, Axis axis, qreal value)
{
    // The changed rule keeps its place in the list, and minimum and maximum rules, being other
    // kinds, stay untouched.
    for (Rule& rule : rules_) {
        if (rule.kind == Kind::Size && rule.axis == axis && rule.view == view) {
            rule.value = value;
            apply();
            return;
        }
    }
    rules_.append(Rule{Kind::Size, axis, view, nullptr, value});
    apply();
}

void ConstraintLayout::centerX(QWidget* view, qreal offset)
{
    rules_.append(Rule{Kind::Centre, Axis::Horizontal, view, nullptr, offset});
    apply();
}

void ConstraintLayout::centerY(QWidget* view, qreal offset)
{
    rules_.append(Rule{Kind::Centre, Axis::Vertical, view, nullptr, offset});
    apply();
}

void ConstraintLayout::alignTop(QWidget* view, QWidget* other, qreal offset)
{
    rules_.append(Rule{Kind::AlignStart, Axis::Vertical, view, other, offset});
    apply();
}

void ConstraintLayout::alignLeft(QWidget* view, QWidget* other, qreal offset)
{
    rules_.append(Rule{Kind::AlignStart, Axis::Horizontal, view, other, offset});
    apply();
}

void ConstraintLayout::setWidth(QWidget* view, qreal width)
{
    setFixed(view, Axis::Horizontal, width);
}

void ConstraintLayout::setHeight(QWidget* view, qreal height)
{
    setFixed(view, Axis::Vertical, height);
}

// Drops the rules that name the view on either side. Nothing is placed here; the views stay where
// they are until the next apply().
void ConstraintLayout::removeConstraintsFor(QWidget* view)
{
    rules_.removeIf([view](const Rule& rule) { return rule.view == view || rule.other == view; });
}

void ConstraintLayout::clear()
{
    rules_.clear();
}

bool ConstraintLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == container_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
         event->type() == QEvent::Show)) {
        apply();
    }
    // The event is only watched: the base returns false, so the container still handles it itself.
    return QObject::eventFilter(watched, event);
}

namespace {

// What the rules fix of one view along one axis.
struct Span {
    // Edges and centre are in the container's coordinates, and stay fractional until apply()
    // rounds them.
    std::optional<qreal> start;
    std::optional<qreal> end;
    std::optional<qreal> size;
    std::optional<qreal> centre;
    std::optional<qreal> minimum;
    std::optional<qreal> maximum;

    // The minimum is applied after the maximum and so wins where they conflict: 60 with a maximum
    // of 50 and a minimum of 80 gives 80. No size goes below zero.
    qreal clamp(qreal value) const
    {
        if (maximum) {
            value = std::min(value, *maximum);
        }
        if (minimum) {
            value = std::max(value, *minimum);
        }
        return std::max<qreal>(0, value);
    }
    // Derives what follows from what is known; true when something new came.
    bool derive()
    {
        bool changed = false;
        // Crossed edges give no negative size: a start of 40 and an end of 30 make -10, clamped to
        // 0.
        if (start && end && !size) {
            size = clamp(*end - *start);
            changed = true;
        }
        if (size && start && !end) {
            end = *start + *size;
            changed = true;
        }
        if (size && end && !start) {
            start = *end - *size;
            changed = true;
        }
        // The centre counts only while both edges are open: centre 200 and size 50 give 175 to
        // 225.
        if (size && centre && !start && !end) {
            start = *centre - *size / 2;
            end = *centre + *size / 2;
            changed = true;
        }
        return changed;
    }
};

}  // namespace

void ConstraintLayout::resolve(Axis axis, QHash<QWidget*, QRectF>& frames)
{
    const qreal extent = axis == Axis::Horizontal ? container_->width() : container_->height();
    QHash<QWidget*, Span> spans;
    for (const Rule& rule : rules_) {
        if (rule.axis != axis || !rule.view) {
            continue;
        }
        // Both entries are made before propagate() runs, because it holds references to two spans
        // at once and an insertion into a QHash can move its values.
        spans[rule.view];
        if (rule.other) {
            spans[rule.other];
        }
        Span& span = spans[rule.view];
        switch (rule.kind) {
        case Kind::LeadingEdge:
            if (!span.start) {
                span.start = rule.value;
            }
            break;
        case Kind::TrailingEdge:
            if (!span.end) {
                // In a container 320 wide, a trailing value of 40 puts the end at 280.
                span.end = extent - rule.value;
            }
            break;
        case Kind::Size:
            if (!span.size) {
                // Limited here only by bounds that come earlier in the list; sizes worked out
                // later see them all.
                span.size = span.clamp(rule.value);
            }
            break;
        case Kind::MinimumSize:
            // Among several bounds of one kind the last one stands, unlike edges and sizes.
            span.minimum = rule.value;
            break;
        case Kind::MaximumSize:
            span.maximum = rule.value;
            break;
        case Kind::Centre:
            if (!span.centre) {
                span.centre = extent / 2 + rule.value;
            }
            break;
        case Kind::Follows:
        case Kind::AlignStart:
            break;
        }
    }

    // Spreads known values through the rules until a round adds nothing. It comes to an end
    // because a step only fills an empty value and never overwrites one.
    auto propagate = [&] {
        bool changed = true;
        while (changed) {
            changed = false;
            for (auto it = spans.begin(); it != spans.end(); ++it) {
                changed |= it->derive();
            }
            for (const Rule& rule : rules_) {
                if (rule.axis != axis || rule.kind != Kind::Follows || !rule.view || !rule.other) {
                    continue;
                }
                Span& before = spans[rule.view];
                Span& after = spans[rule.other];
                // A gap works both ways: with a gap of 10, an end at 60 starts the next view at
                // 70, and a start at 70 ends the one before at 60.
                if (before.end && !after.start) {
                    after.start = *before.end + rule.value;
                    changed = true;
                }
                if (after.start && !before.end) {
                    before.end = *after.start - rule.value;
                    changed = true;
                }
            }
            for (const Rule& rule : rules_) {
                if (rule.axis != axis || rule.kind != Kind::AlignStart || !rule.view || !rule.other) {
                    continue;
                }
                Span& aligned = spans[rule.view];
                const Span& to = spans[rule.other];
                // Alignment works one way only: the other view's start sets this view's, never the
                // reverse.
                if (to.start && !aligned.start) {
                    aligned.start = *to.start + rule.value;
                    changed = true;
                }
            }
        }
    };

    propagate();
    // A view fixed at one edge (or at its centre) but not in size takes its
    // size hint, which may place its neighbours in turn. One view at a time,
    // in the order of the rules, so that a chain is sized from its start.
    for (;;) {
        QWidget* next = nullptr;
        for (const Rule& rule : rules_) {
            for (QWidget* view : {rule.view.data(), rule.other.data()}) {
                if (!next && view && rule.axis == axis) {
                    const Span& span = spans[view];
                    // A view with nothing fixed on this axis is not picked, so it keeps its own
                    // geometry. Each round gives one view a size, which ends the loop.
                    if (!span.size && (span.start || span.end || span.centre)) {
                        next = view;
                    }
                }
            }
        }
        if (!next) {
            break;
        }
        // A view with a height for its width is asked only that: the size
        // hint of a wrapped text lays the text out several times over.
        qreal natural = 0;
        if (axis == Axis::Horizontal) {
            natural = next->sizeHint().width();
        } else if (next->hasHeightForWidth()) {
            // The width from the horizontal pass is not yet set on the widget, so it is taken from
            // frames first.
            const qreal width = frames.contains(next) ? frames[next].width() : next->width();
            natural = next->heightForWidth(int(std::lround(width)));
        } else {
            natural = next->sizeHint().height();
        }
        // An invalid size hint is -1 and counts as 0 here; a minimum of 44 still makes it 44.
        spans[next].size = spans[next].clamp(std::max<qreal>(0, natural));
        propagate();
    }

    for (auto it = spans.begin(); it != spans.end(); ++it) {
        QWidget* view = it.key();
        const Span& span = *it;
        // The vertical pass goes on from the frame the horizontal pass left, so both axes end up
        // in one rectangle.
        QRectF frame = frames.contains(view) ? frames[view] : QRectF(view->geometry());
        // The start edge and the size win over the end edge where they
        // disagree (a size bound, or rules asking too much).
        std::optional<qreal> start = span.start;
        if (!start && span.end && span.size) {
            start = *span.end - *span.size;
        }
        if (start && span.size) {
            if (axis == Axis::Horizontal) {
                frame.setLeft(*start);
                frame.setWidth(*span.size);
            } else {
                frame.setTop(*start);
                frame.setHeight(*span.size);
            }
        } else if (span.size) {
            // Only the size is known: the view keeps its left or top edge and is resized in place.
            if (axis == Axis::Horizontal) {
                frame.setWidth(*span.size);
            } else {
                frame.setHeight(*span.size);
            }
        }
        frames[view] = frame;
    }
}

// Batches nest by counting. The layout must not be null and must outlive the batch.
ConstraintLayout::Batch::Batch(ConstraintLayout* layout) : layout_(layout)
{
    ++layout_->deferred_;
}

ConstraintLayout::Batch::~Batch()
{
    // Only the last batch to end places the views, and only if an apply() was asked for meanwhile.
    if (--layout_->deferred_ == 0 && layout_->pending_) {
        layout_->pending_ = false;
        layout_->apply();
    }
}

void ConstraintLayout::apply()
{
    if (deferred_ > 0) {
        pending_ = true;
        return;
    }
    // Setting a child's geometry can lead back here, for example through the event filter; the
    // nested call is dropped.
    if (applying_) {
        return;
    }
    applying_ = true;
    // A gap needs both its views. An alignment that lost its other view stays in the list but
    // moves nothing.
    rules_.removeIf([](const Rule& rule) { return !rule.view || (rule.kind == Kind::Follows && !rule.other); });
    QHash<QWidget*, QRectF> frames;
    resolve(Axis::Horizontal, frames);
    resolve(Axis::Vertical, frames);
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        const QRectF& f = it.value();
        // The edges are rounded rather than the width, so that touching views still touch: 0 to
        // 33.4 and 33.4 to 66.8 become 0 to 33 and 33 to 67.
        const int left = int(std::lround(f.left()));
        const int top = int(std::lround(f.top()));
        const QRect rect(left, top, std::max(0, int(std::lround(f.right())) - left),
                         std::max(0, int(std::lround(f.bottom())) - top));
        if (it.key()->geometry() != rect) {
            it.key()->setGeometry(rect);
        }
    }
    applying_ = false;
}

}  // namespace kivo
