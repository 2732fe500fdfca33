// The visual-format parser of ConstraintLayout: "H:|-40-[titleLabel]-40-|"
// and its kin read into the layout's rules.
#include "platform/ui/ConstraintLayout.h"

#include <optional>

namespace kivo {
namespace {

// A bare dash stands for 20 beside an edge and 8 between two views, so "|-[a]-[b]-|" gives 20, 8
// and 20.
constexpr qreal kStandardEdgeGap = 20;
constexpr qreal kStandardSiblingGap = 8;

enum class Relation { Equal, AtLeast, AtMost };

struct Predicate {
    Relation relation = Relation::Equal;
    qreal value = 0;
};

// A cursor over a format string without spaces.
class Scanner {
public:
    explicit Scanner(QString text) : text_(std::move(text)) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    QChar peek() const { return atEnd() ? QChar() : text_.at(pos_); }
    bool take(QChar c)
    {
        if (peek() == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool take(QLatin1StringView word)
    {
        // The word is taken whole or not at all, so a failed try leaves the cursor where the next
        // alternative can be tested.
        if (QStringView(text_).mid(pos_).startsWith(word)) {
            pos_ += word.size();
            return true;
        }
        return false;
    }
    std::optional<qreal> number()
    {
        const qsizetype start = pos_;
        // A sign counts only in front, so in "40-[b]" the number ends at the dash and leaves it
        // for the caller to take.
        if (peek() == u'-' || peek() == u'+') {
            ++pos_;
        }
        while (!atEnd() && (peek().isDigit() || peek() == u'.')) {
            ++pos_;
        }
        bool ok = false;
        const qreal value = QStringView(text_).mid(start, pos_ - start).toDouble(&ok);
        if (!ok) {
            pos_ = start;
            return std::nullopt;
        }
        return value;
    }
    QString name()
    {
        const qsizetype start = pos_;
        while (!atEnd() && (peek().isLetterOrNumber() || peek() == u'_')) {
            ++pos_;
        }
        return text_.mid(start, pos_ - start);
    }
    // One predicate: an optional relation, a number, an optional priority.
    std::optional<Predicate> predicate()
    {
        Predicate result;
        if (take(QLatin1StringView(">="))) {
            result.relation = Relation::AtLeast;
        } else if (take(QLatin1StringView("<="))) {
            result.relation = Relation::AtMost;
        } else {
            // Whether "==" was there makes no difference: "==100" and "100" both mean Equal, which
            // result already holds.
            take(QLatin1StringView("=="));
        }
        const auto value = number();
        if (!value) {
            return std::nullopt;
        }
        result.value = *value;
        // A priority has to be a number but is not kept: "100@750" gives Equal 100, while "100@"
        // fails.
        if (take(u'@') && !number()) {
            return std::nullopt;
        }
        return result;
    }
    // "(p, p, ...)" after the opening parenthesis has been taken.
    std::optional<QList<Predicate>> predicateList()
    {
        QList<Predicate> list;
        // The body runs before a comma is looked for, so "()" fails instead of giving an empty
        // list.
        do {
            const auto one = predicate();
            if (!one) {
                return std::nullopt;
            }
            list.append(*one);
        } while (take(u','));
        if (!take(u')')) {
            return std::nullopt;
        }
        return list;
    }

private:
    QString text_;
    qsizetype pos_ = 0;
};

}  // namespace

// Walks the text once, remembering what came last (previous, previousView) and the gap read since;
// a position rule is written when the next view or edge gives that gap its second end.
// "|-40-[a]-[b]|" yields LeadingEdge a 40, Follows a b 8 and TrailingEdge b 0. Rules are appended
// as they are read, so those before a mistake are already in `rules` when fail() is called.
bool ConstraintLayout::parse(const QString& format, const QHash<QString, QWidget*>& views, QList<Rule>& rules)
{
    // White space is free in a rule; it is dropped first, by a plain loop,
    // since the rules of every screen pass through here.
    QString text;
    text.reserve(format.size());
    for (const QChar c : format) {
        if (!c.isSpace()) {
            text.append(c);
        }
    }
    Scanner in(text);
    Axis axis = Axis::Horizontal;
    if (in.take(QLatin1StringView("V:"))) {
        axis = Axis::Vertical;
    } else {
        in.take(QLatin1StringView("H:"));
    }

    enum class Previous { Nothing, Edge, View };
    enum class Gap { None, Standard, Explicit };
    Previous previous = Previous::Nothing;
    QWidget* previousView = nullptr;
    Gap gap = Gap::None;
    qreal gapValue = 0;
    bool sawView = false;
    bool closed = false;

    // Has to be called before gap is reset to None. `edge` matters for a bare dash only; an
    // explicit gap is used as written and an absent one is 0.
    auto gapTo = [&](bool edge) {
        switch (gap) {
        case Gap::None:
            return qreal(0);
        case Gap::Standard:
            return edge ? kStandardEdgeGap : kStandardSiblingGap;
        case Gap::Explicit:
            break;
        }
        return gapValue;
    };

    while (!in.atEnd()) {
        if (closed) {
            return fail(format, QStringLiteral("text after the closing edge"));
        }
        if (in.take(u'|')) {
            // An edge after a view closes the format, and one before anything opens it. "|-40-|"
            // ends in the error, since a gap leaves previous at Edge.
            if (previous == Previous::View) {
                rules.append(Rule{Kind::TrailingEdge, axis, previousView, nullptr, gapTo(true)});
                closed = true;
            } else if (previous == Previous::Nothing) {
                previous = Previous::Edge;
            } else {
                return fail(format, QStringLiteral("two edges in a row"));
            }
            gap = Gap::None;
            continue;
        }
        // A number needs a dash on both sides, while a bare dash stands alone. A negative gap has
        // to be written in parentheses, as in "-(-5)-", since without them only a digit starts a
        // number.
        if (in.take(u'-')) {
            if (previous == Previous::Nothing) {
                return fail(format, QStringLiteral("a gap before anything"));
            }
            if (in.take(u'(')) {
                const auto list = in.predicateList();
                if (!list || list->isEmpty()) {
                    return fail(format, QStringLiteral("a gap that is not a number"));
                }
                gapValue = list->first().value;
                gap = Gap::Explicit;
                if (!in.take(u'-')) {
                    return fail(format, QStringLiteral("a gap without its closing dash"));
                }
            } else if (in.peek().isDigit()) {
                gapValue = *in.number();
                gap = Gap::Explicit;
                if (!in.take(u'-')) {
                    return fail(format, QStringLiteral("a gap without its closing dash"));
                }
            } else {
                gap = Gap::Standard;
            }
            continue;
        }
        if (in.take(u'[')) {
            // Names hold letters, digits and underscores, so a key or object name with a dash in
            // it cannot be matched.
            const QString name = in.name();
            if (name.isEmpty()) {
                return fail(format, QStringLiteral("a view without a name"));
            }
            // The caller's map wins over the container's children; value() gives null for an
            // absent name, which starts the search by object name.
            QWidget* view = views.value(name);
            if (!view) {
                view = container_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
            }
            if (!view) {
                return fail(format, QStringLiteral("no view named %1 in the container").arg(name));
            }
            if (in.take(u'(')) {
                const auto list = in.predicateList();
                if (!list) {
                    return fail(format, QStringLiteral("a size of %1 that is not a number").arg(name));
                }
                // "[a(>=100,<=200)]" adds MinimumSize 100 and MaximumSize 200, both along the
                // format's axis.
                for (const Predicate& p : *list) {
                    const Kind kind = p.relation == Relation::Equal     ? Kind::Size
                                      : p.relation == Relation::AtLeast ? Kind::MinimumSize
                                                                        : Kind::MaximumSize;
                    rules.append(Rule{kind, axis, view, nullptr, p.value});
                }
            }
            if (!in.take(u']')) {
                return fail(format, QStringLiteral("the view %1 is not closed with ]").arg(name));
            }
            // The first view of a format without an opening edge, such as a in "[a]-[b]", gets no
            // position rule here.
            if (previous == Previous::Edge) {
                rules.append(Rule{Kind::LeadingEdge, axis, view, nullptr, gapTo(true)});
            } else if (previous == Previous::View) {
                rules.append(Rule{Kind::Follows, axis, previousView, view, gapTo(false)});
            }
            previous = Previous::View;
            previousView = view;
            gap = Gap::None;
            sawView = true;
            continue;
        }
        return fail(format, QStringLiteral("unexpected character '%1'").arg(in.peek()));
    }
    if (!sawView) {
        return fail(format, QStringLiteral("no view"));
    }
    // A gap is cleared by the view or edge that ends it, so one still set here, as in "[a]-40-",
    // has no far end.
    if (gap != Gap::None) {
        return fail(format, QStringLiteral("a gap leading nowhere"));
    }
    return true;
}

}  // namespace kivo
