#pragma once

#include "tools/catalogue/JsonLines.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace kivo::tools {

// A wrong call of the command; its message goes to standard error.
class UsageError {
public:
    explicit UsageError(QString message) : message(std::move(message)) {}
    QString message;
};

// The arguments of one call: positional values and the operation's options.
struct Call {
    QStringList values;
    QString language;
    std::optional<qint64> gender;
    bool consolidated = false;

    qint64 id(int index) const { return number(values.at(index)); }
    const QString& text(int index) const { return values.at(index); }

    // Ids and numbers are bound as 32-bit values, as on the kiosk: a larger
    // one would wrap round to another record, so it is refused instead.
    static qint64 number(const QString& text)
    {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (!ok) {
            throw UsageError(QStringLiteral("\"%1\" is not a number").arg(text));
        }
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
            throw UsageError(QStringLiteral("\"%1\" is out of range (a 32-bit number is expected)").arg(text));
        }
        return value;
    }
};

// One operation of a query service, as the command offers it.
struct Operation {
    const char* service;
    const char* name;
    QStringList arguments;  // names of the positional arguments, for messages
    std::function<void(const Call&, JsonLineWriter&)> run;
    QStringList options = {};  // operation-specific flags
};

// Every operation the command offers, by service, with its arguments.
std::vector<Operation> operations();

}  // namespace kivo::tools
