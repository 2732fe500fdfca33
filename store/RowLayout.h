#pragma once

#include "platform/core/LanguageUtil.h"
#include "store/Records.h"
#include "store/Statement.h"

#include <QList>

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

namespace kivo {

// A column of a row that no record field takes (such as the id a lookup
// already knows, in a "select *" row).
struct SkipColumn {};

// The record fields that the columns of a row fill, in column order: an
// integer field is read as a 32-bit integer, a flag as non-zero, a text as
// UTF-16 (NULL staying null), a date as seconds since 1970. Fields that a
// query selected on are not read back but come from the `known` record each
// row starts from, so a record carries the caller's value exactly.
//
// Threads: a layout holds no state beyond its columns and may be shared; it
// reads from a Statement, which belongs to the thread that made it.
template <typename R>
class RowLayout {
public:
    using Column = std::variant<SkipColumn, qint64 R::*, bool R::*, QString R::*, Date R::*>;
    using Ptr = std::shared_ptr<R>;

    RowLayout(std::initializer_list<Column> columns) : columns_(columns) {}

    // The columns of one text in the base language and in French, Dutch and
    // German, by position.
    struct Languages {
        int base;
        int french;
        int dutch;
        int german;
    };
    // Also fills `field` with the text of the row that `language` chooses
    // (LanguageUtil::chooseText: the base text where a translation is NULL).
    RowLayout withTranslation(QString R::*field, const QString& language, Languages columns) &&
    {
        translations_.push_back({field, language, columns});
        return std::move(*this);
    }

    // A record from the current row, over a copy of `known`.
    Ptr read(const Statement& row, const R& known = R()) const
    {
        auto record = std::make_shared<R>(known);
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
            std::visit([&](auto field) { readInto(row, i, *record, field); }, columns_[static_cast<size_t>(i)]);
        }
        for (const Translation& t : translations_) {
            (*record).*t.field =
                LanguageUtil::chooseText(t.language, row.columnText(t.columns.base), row.columnText(t.columns.french),
                                         row.columnText(t.columns.dutch), row.columnText(t.columns.german));
        }
        return record;
    }

    // A record of every remaining row, in row order.
    QList<Ptr> readAll(Statement& statement, const R& known = R()) const
    {
        QList<Ptr> records;
        while (statement.step()) {
            records.append(read(statement, known));
        }
        return records;
    }

    // The record of the last row (a lookup bound to one key); null when the
    // statement gives no row.
    Ptr readLast(Statement& statement, const R& known = R()) const
    {
        Ptr found;
        while (statement.step()) {
            found = read(statement, known);
        }
        return found;
    }

private:
    static void readInto(const Statement&, int, R&, SkipColumn) {}
    static void readInto(const Statement& row, int column, R& record, qint64 R::*field)
    {
        record.*field = row.columnInt32(column);
    }
    static void readInto(const Statement& row, int column, R& record, bool R::*field)
    {
        record.*field = row.columnFlag(column);
    }
    static void readInto(const Statement& row, int column, R& record, QString R::*field)
    {
        record.*field = row.columnText(column);
    }
    static void readInto(const Statement& row, int column, R& record, Date R::*field)
    {
        record.*field = row.columnDate(column);
    }

    struct Translation {
        QString R::*field;
        QString language;
        Languages columns;
    };

    std::vector<Column> columns_;
    std::vector<Translation> translations_;
};

namespace detail {
template <typename R>
void setFields(R&)
{
}
template <typename R, typename T, typename... Rest>
void setFields(R& record, T R::*field, const std::type_identity_t<T>& value, const Rest&... rest)
{
    record.*field = value;
    setFields(record, rest...);
}
}  // namespace detail

// A record with the given fields set, as the known part of a lookup's rows:
// knownRecord(&Owner::ownerId, ownerId), or field/value pairs for a link.
template <typename R, typename T, typename... Rest>
R knownRecord(T R::*field, const std::type_identity_t<T>& value, const Rest&... rest)
{
    R record;
    detail::setFields(record, field, value, rest...);
    return record;
}

}  // namespace kivo
