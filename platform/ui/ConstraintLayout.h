#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kivo {

// Places the named children of one container by layout rules written in the
// visual format, and places them again whenever the container is resized or
// a child asks for a new size:
//
//   "H:|-40-[titleLabel]-40-|"   pinned 40 points inside both edges
//   "V:|-20-[a]-10-[b(44)]"      a 20 below the top, b 10 below a, 44 high
//   "V:[titleLabel]-60-|"        bottom edge 60 above the container's
//   "H:[cell(256)]"              a fixed width
//   "H:|[a][b]|", "H:|-[a]-[b]"  no gap; the standard gaps (20 to an edge, 8 between)
//
// plus centring on either axis with an offset, the top or left edge of one
// view aligned to another's, and fixed sizes by call. It is
// a small resolver, not a general solver: each rule fixes an edge, a gap or
// a size; an edge or size that no rule fixes comes from the view's size hint
// (its height for its width where it has one), and an axis that no rule
// touches keeps the view's own geometry. Where rules ask for more than they
// can all get, the earlier rule wins. Size predicates accept "N", "==N",
// ">=N" and "<=N"; priorities ("@750") are accepted and ignored.
//
// Ownership: a child of its container (made by of() or by the caller with
// the container as parent) and deleted with it. It does not own the views it
// places; views that go away are dropped from their rules.
//
// Threads: the main thread only, like every widget.
class ConstraintLayout : public QObject {
    Q_OBJECT
public:
    explicit ConstraintLayout(QWidget* container);
    ~ConstraintLayout() override;

    // The container's layout, made on first use.
    static ConstraintLayout* of(QWidget* container);

    QWidget* container() const;

    // Adds the rules of one visual-format string. Names are looked up in
    // `views`, else among the container's direct children by object name.
    // A string that does not parse, or names a view that is not there, adds
    // nothing, logs, and returns false (see lastError()).
    bool addConstraints(const QString& visualFormat, const QHash<QString, QWidget*>& views = {});

    // The view's centre on the container's centre plus `offset` (negative:
    // left or up).
    void centerX(QWidget* view, qreal offset = 0);
    void centerY(QWidget* view, qreal offset = 0);
    // The view's top (left) edge at the other view's top (left) edge plus
    // `offset`; both are children of the container.
    void alignTop(QWidget* view, QWidget* other, qreal offset = 0);
    void alignLeft(QWidget* view, QWidget* other, qreal offset = 0);
    // A fixed width or height; a second call for the same view replaces the
    // first (a height constraint whose constant changes).
    void setWidth(QWidget* view, qreal width);
    void setHeight(QWidget* view, qreal height);

    void removeConstraintsFor(QWidget* view);
    void clear();
    int constraintCount() const;

    // Places the views now.
    void apply();

    // While a batch lives, adding rules places nothing; the views are placed
    // once when the last batch of the layout ends. For screens that add many
    // rules at once.
    class Batch {
    public:
        explicit Batch(ConstraintLayout* layout);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ConstraintLayout* layout_;
    };

    QString lastError() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Axis { Horizontal, Vertical };
    enum class Kind { LeadingEdge, TrailingEdge, Follows, Size, MinimumSize, MaximumSize, Centre, AlignStart };
    struct Rule {
        Kind kind = Kind::LeadingEdge;
        Axis axis = Axis::Horizontal;
        QPointer<QWidget> view;
        QPointer<QWidget> other;  // Follows: `other` comes right after `view`
        qreal value = 0;
    };

    bool parse(const QString& format, const QHash<QString, QWidget*>& views, QList<Rule>& rules);
    void setFixed(QWidget* view, Axis axis, qreal value);
    void resolve(Axis axis, QHash<QWidget*, QRectF>& frames);
    bool fail(const QString& format, const QString& why);

    QWidget* container_;
    QList<Rule> rules_;
    QString lastError_;
    bool applying_ = false;
    int deferred_ = 0;
    bool pending_ = false;
};

}  // namespace kivo
