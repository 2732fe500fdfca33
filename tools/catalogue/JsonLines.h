#pragma once

#include "store/RecordFields.h"
#include "store/Records.h"

#include <QList>
#include <QString>

#include <cstdio>
#include <memory>
#include <string>

namespace kivo::tools {

// Writes records as JSON lines: one object per record with the fields in the
// record's own order (RecordFields.h), "null" for an absent record. Numbers
// and flags as JSON numbers and booleans, absent text as null, dates as
// seconds since 1970 with the fraction when there is one, a fragrance's brand
// as an object inside the line.
//
// Each line is built in one buffer, kept from line to line, and written with
// one call: a catalogue's worth of lines costs little more than its bytes.
//
// Ownership: writes to a stream it does not own.
// Threads: one writer belongs to one thread.
class JsonLineWriter {
public:
    explicit JsonLineWriter(std::FILE* out) : out_(out) {}

    // A line for one record, or "null".
    template <typename R>
    void one(const std::shared_ptr<R>& record)
    {
        if (record) {
            appendRecord(*record);
        } else {
            line_ += "null";
        }
        endLine();
    }

    // A line for each record of a list.
    template <typename R>
    void list(const QList<std::shared_ptr<R>>& records)
    {
        for (const auto& record : records) {
            one(record);
        }
    }

    // A line with one JSON string (null for absent text).
    void text(const QString& value);

    // A JSON string: the text as UTF-8 with quotes, backslashes and control
    // characters escaped; "null" for a null string.
    static std::string quoted(const QString& value);

private:
    template <typename R>
    void appendRecord(const R& record)
    {
        line_ += '{';
        bool first = true;
        forEachField(record, [&](const char* key, const auto& value, FieldUse) {
            line_ += first ? "\"" : ",\"";
            first = false;
            line_ += key;
            line_ += "\":";
            appendValue(value);
        });
        line_ += '}';
    }
    // A record of the brand search: a Brand or a BrandConsolidated.
    void appendRecord(const KivoObject& record);

    void appendValue(qint64 value);
    void appendValue(bool value);
    void appendValue(const QString& value);
    void appendValue(const Date& value);
    void appendValue(const BrandPtr& brand);
    void endLine();

    std::FILE* out_;
    std::string line_;
};

}  // namespace kivo::tools
