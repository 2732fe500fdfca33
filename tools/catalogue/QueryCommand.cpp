/*
 * Parses the command line, finds the requested operation in the table from operations() and runs
 * it on the catalogue file. runQuery reads its own options up to the operation's name, then the
 * operation's options and values, and checks all of these before it touches the file. Only then
 * does it set the process language and the fixed catalogue, both of which must be in place before
 * the operation's service runs. Wrong input ends in fail, directly or through a UsageError.
 */
#include "tools/catalogue/QueryCommand.h"

#include "platform/core/LanguageUtil.h"
#include "store/CatalogueCheck.h"
#include "store/DatabaseHelper.h"
#include "tools/catalogue/QueryOperations.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace kivo::tools {

namespace {

// Builds the line shown for a wrong number of arguments, such as findBrandsForSearchTerm TERM
// [--consolidated]. --gender is spelled out because it is the option that takes a value.
QString usageOf(const Operation& op)
{
    QString text = QString::fromLatin1(op.name);
    for (const QString& argument : op.arguments) {
        text += QLatin1Char(' ') + argument;
    }
    for (const QString& option : op.options) {
        text += option == QLatin1String("--gender") ? QStringLiteral(" [--gender GENDER_ID]")
                                                    : QStringLiteral(" [%1]").arg(option);
    }
    return text;
}

// Finds the operation for NAME or SERVICE.NAME. A name that several services
// share goes to the service of that entity where there is one
// (findAccordType: AccordTypeManager); otherwise it must be qualified.
const Operation& findOperation(const std::vector<Operation>& all, const QString& requested)
{
    QString service;
    QString name = requested;
    // The first dot splits the request, so StyleManager.findStyle gives service StyleManager and
    // name findStyle. Without a dot the service stays empty and matches every service.
    const qsizetype dot = requested.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        service = requested.left(dot);
        name = requested.mid(dot + 1);
    }
    // Tested after the split, so that BrandManager.deleteAll gets this message too instead of
    // "unknown operation".
    if (name == QLatin1String("deleteAll")) {
        throw UsageError(QStringLiteral("deleteAll changes the catalogue; this command only reads"));
    }
    std::vector<const Operation*> matches;
    for (const Operation& op : all) {
        if (name == QLatin1String(op.name) && (service.isEmpty() || service == QLatin1String(op.service))) {
            matches.push_back(&op);
        }
    }
    if (matches.empty()) {
        throw UsageError(QStringLiteral("unknown operation \"%1\"").arg(requested));
    }
    if (matches.size() > 1) {
        for (const Operation* op : matches) {
            // mid(4) drops the leading "find": findAccordType becomes AccordTypeManager, which
            // wins over AccordFragranceLinkManager. A bare find leaves only Manager, which names
            // no service in the table, so the user gets the list of choices.
            if (name.mid(4) + QStringLiteral("Manager") == QLatin1String(op->service)) {
                return *op;
            }
        }
        QStringList choices;
        for (const Operation* op : matches) {
            choices.append(QStringLiteral("%1.%2").arg(QLatin1String(op->service), QLatin1String(op->name)));
        }
        throw UsageError(QStringLiteral("\"%1\" is an operation of several services; name one: %2")
                             .arg(requested, choices.join(QStringLiteral(", "))));
    }
    // The reference points into the caller's vector, which therefore has to outlive its use.
    return *matches.front();
}

// True when `path` is a catalogue that can be read: an SQLite database with
// every table the kiosk reads.
bool isReadableCatalogue(const QString& path, QString* why)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        *why = QStringLiteral("no such file");
        return false;
    }
    if (!info.isReadable()) {
        *why = QStringLiteral("not readable");
        return false;
    }
    sqlite3* db = nullptr;
    // SQLite does not read the content on opening, so a file that is no database can pass this
    // step; the probe below is what turns it down.
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (!ok) {
        *why = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    } else if (const QString problem = CatalogueCheck::probe(db); !problem.isNull()) {
        ok = false;
        *why = QStringLiteral("not a catalogue: %1").arg(problem);
    }
    // Closed after a failed open as well, since SQLite normally hands out a handle even then. The
    // error text has been copied into a QString by now, as it belongs to the handle.
    sqlite3_close(db);
    return ok;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "kivo-catalogue query: %s\n", qUtf8Printable(message));
    return 2;
}

constexpr const char* kUsage = "usage: kivo-catalogue query --db FILE [--language CODE] OPERATION [ARG...]";

}  // namespace

int runQuery(const QStringList& args)
{
    // The services' diagnostic lines are for the kiosk's log; the tool keeps
    // its standard error for warnings and its own messages.
    QLoggingCategory::setFilterRules(QStringLiteral("kivo.*.debug=false"));

    QString dbPath;
    QString language = QStringLiteral("en");
    // Shared by both parsing loops: the first leaves it on the operation's name, the second goes
    // on from the argument after it.
    qsizetype i = 0;
    for (; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--db") || arg == QLatin1String("--language")) {
            if (i + 1 >= args.size()) {
                return fail(QStringLiteral("%1 needs a value\n%2").arg(arg, QLatin1String(kUsage)));
            }
            (arg == QLatin1String("--db") ? dbPath : language) = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option %1\n%2").arg(arg, QLatin1String(kUsage)));
        } else {
            // The first argument without two leading dashes is the operation, so --db and
            // --language have to come before it.
            break;
        }
    }
    if (dbPath.isEmpty()) {
        return fail(QStringLiteral("--db FILE is required\n%1").arg(QLatin1String(kUsage)));
    }
    if (i >= args.size()) {
        return fail(QStringLiteral("no operation given\n%1").arg(QLatin1String(kUsage)));
    }
    if (language.isEmpty()) {
        return fail(QStringLiteral("--language needs a code such as en, fr, nl or de"));
    }

    // Kept in a local for the whole run because op below refers into it.
    const std::vector<Operation> all = operations();
    try {
        const Operation& op = findOperation(all, args.at(i++));
        Call call;
        call.language = language;
        bool optionsEnded = false;
        for (; i < args.size(); ++i) {
            const QString& arg = args.at(i);
            // A lone -- ends the options, so that a search term which itself starts with two
            // dashes can follow it. The marker is not counted as a value.
            if (!optionsEnded && arg == QLatin1String("--")) {
                optionsEnded = true;
            } else if (!optionsEnded && arg.startsWith(QLatin1String("--")) && op.options.contains(arg)) {
                // --consolidated is a bare flag; the other option in the table, --gender, consumes
                // the next argument as its number.
                if (arg == QLatin1String("--consolidated")) {
                    call.consolidated = true;
                } else {
                    if (i + 1 >= args.size()) {
                        throw UsageError(QStringLiteral("%1 needs a value").arg(arg));
                    }
                    call.gender = Call::number(args.at(++i));
                }
            } else if (!optionsEnded && arg.startsWith(QLatin1String("--")) && arg.size() > 2) {
                throw UsageError(QStringLiteral("unknown option %1 for %2").arg(arg, QLatin1String(op.name)));
            } else {
                // A single dash is no option, so -5 arrives here as a value.
                call.values.append(arg);
            }
        }
        if (call.values.size() != op.arguments.size()) {
            throw UsageError(QStringLiteral("wrong arguments\nusage: kivo-catalogue query --db FILE [--language CODE] %1")
                                 .arg(usageOf(op)));
        }
        // Numbers are checked before the file is opened.
        for (int k = 0; k < op.arguments.size(); ++k) {
            // The argument's name doubles as its type: BRAND_ID and GROUP must be numbers, while
            // TERM or SUB_NOTE_CODE is left as text. The result of id is dropped, as the call is
            // made only for its check; the operation reads the number again when it runs.
            if (op.arguments.at(k).endsWith(QLatin1String("_ID")) || op.arguments.at(k) == QLatin1String("GROUP")) {
                call.id(k);
            }
        }
        QString why;
        if (!isReadableCatalogue(dbPath, &why)) {
            return fail(QStringLiteral("cannot read the catalogue %1: %2").arg(dbPath, why));
        }
        LanguageUtil::setProcessLanguage(language);
        DatabaseHelper::useFixedCatalogue(QFileInfo(dbPath).absoluteFilePath());
        JsonLineWriter out(stdout);
        op.run(call, out);
        DatabaseHelper::sharedInstance().closeDatabase();
        // The writer uses buffered stdio, so the lines are pushed out here before success is
        // returned.
        std::fflush(stdout);
        return 0;
    } catch (const UsageError& error) {
        return fail(error.message);
    }
}

}  // namespace kivo::tools
