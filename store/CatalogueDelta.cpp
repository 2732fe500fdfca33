// The session extension's declarations; Debian's libsqlite3 is built with it.
#define SQLITE_ENABLE_SESSION 1
// sqlite3.h declares the session functions only when these macros are defined, so both must stay
// above the includes.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "store/CatalogueDelta.h"

#include "store/SqliteHandles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUrl>

#include <algorithm>
#include <map>

namespace kivo {

namespace {

// The keyed view's first column; no catalogue column may take this name.
const QByteArray kRowidColumn = "kivo_rowid";

// Makes an identifier usable in SQL whatever characters it holds: a"b becomes "a""b". Names cannot
// be bound as parameters, so those pasted into statements below go through here.
QByteArray quoted(const QByteArray& identifier)
{
    QByteArray out = identifier;
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

// Copies the value, since SQLite's pointer lasts only until the next step or reset. The length is
// asked for after the text, so it counts UTF-8 bytes and keeps embedded zero bytes. A null value
// gives a null array.
QByteArray textOf(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text == nullptr ? QByteArray() : QByteArray(text, sqlite3_column_bytes(st, column));
}

QString errorOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Runs one statement without rows; false with `error` set when it fails.
bool run(sqlite3* db, const QByteArray& sql, QString& error)
{
    // sqlite3_exec() allocates the message and the caller frees it; freeing null does nothing. It
    // also runs several statements separated by semicolons and stops at the first that fails,
    // which make() uses.
    char* message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Returns an empty handle with `error` set on failure. The handle is owned before the result is
// tested, so a failed open is closed as well, after its message has been read.
OwnedConnection openFile(const QString& path, int flags, QString& error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    OwnedConnection db(raw);
    if (rc != SQLITE_OK) {
        error = QStringLiteral("%1 cannot be opened: %2").arg(QFileInfo(path).fileName(), errorOf(raw));
        return nullptr;
    }
    return db;
}

// A read-only URI for ATTACH, safe for any file name.
QByteArray readOnlyUri(const QString& path)
{
    // Encoding turns a "?" or "#" in the file name into an escape, so the appended mode=ro is read
    // as the query. The connection must have been opened with SQLITE_OPEN_URI for ATTACH to
    // understand it.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?mode=ro";
}

// The schema of database `schema` on `db`, one entry per table and index.
QList<QByteArray> schemaOf(sqlite3* db, const QByteArray& schema)
{
    QList<QByteArray> entries;
    // Sorting makes the result independent of the order in which objects were created. The type is
    // not filtered, so views and triggers count as well. SQLite's own objects, such as automatic
    // indexes, are left out.
    OwnedStatement st = prepareOwned(db, "select type, name, tbl_name, coalesce(sql, '') from " + quoted(schema) +
                                             ".sqlite_master where name not like 'sqlite_%' order by type, name");
    while (st && sqlite3_step(st.get()) == SQLITE_ROW) {
        QByteArray entry;
        for (int i = 0; i < 4; ++i) {
            // The zero byte keeps neighbouring fields apart: "ab", "c" and "a", "bc" would
            // otherwise give the same entry.
            entry += textOf(st.get(), i) + '\0';
        }
        entries.append(entry);
    }
    return entries;
}

// The name order fixes the order in which contentDigest() hashes the tables, so it is part of the
// digest.
QList<QByteArray> tablesOf(sqlite3* db, const QByteArray& schema)
{
    QList<QByteArray> tables;
    OwnedStatement st = prepareOwned(db, "select name from " + quoted(schema) +
                                             ".sqlite_master where type = 'table' and name not like 'sqlite_%' "
                                             "order by name");
    while (st && sqlite3_step(st.get()) == SQLITE_ROW) {
        tables.append(textOf(st.get(), 0));
    }
    return tables;
}

// Gives the column names in table order, without the rowid. An unknown table gives an empty list,
// which applyChange() takes as a mismatch.
QList<QByteArray> columnsOf(sqlite3* db, const QByteArray& schema, const QByteArray& table)
{
    QList<QByteArray> columns;
    OwnedStatement st = prepareOwned(db, "select name from pragma_table_info(?1, ?2)");
    if (!st) {
        return columns;
    }
    sqlite3_bind_text(st.get(), 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 2, schema.constData(), int(schema.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        columns.append(textOf(st.get(), 0));
    }
    return columns;
}

// The columns id and name become "id", "name", ready for a select or insert list.
QByteArray quotedList(const QList<QByteArray>& columns)
{
    QByteArray out;
    for (const QByteArray& column : columns) {
        out += (out.isEmpty() ? "" : ", ") + quoted(column);
    }
    return out;
}

// Copies `table` of `source` into the keyed view of the same name in
// `target`; false with `error` set.
bool copyKeyed(sqlite3* db, const QByteArray& source, const QByteArray& target, const QByteArray& table,
               const QList<QByteArray>& columns, QString& error)
{
    // The session extension passes over tables without a declared primary key, so the rowid is
    // stored as one. The other columns are declared without a type, so SQLite converts nothing and
    // an integer, real or text value keeps its storage class in the patchset.
    return run(db,
               "create table " + quoted(target) + "." + quoted(table) + " (" + kRowidColumn + " integer primary key, " +
                   quotedList(columns) + ")",
               error) &&
           run(db,
               "insert into " + quoted(target) + "." + quoted(table) + " select rowid, " + quotedList(columns) +
                   " from " + quoted(source) + "." + quoted(table),
               error);
}

// One table of the copy a patchset is applied to.
struct TargetTable {
    // The table's own columns, without the rowid; empty when the table is not there or must not be
    // written.
    QList<QByteArray> columns;
    // Both statements are prepared at the first change that needs them and reused for later rows
    // of the same table.
    OwnedStatement insert;
    OwnedStatement remove;
};

// Applies the current change of `iter` to `db`; null or the reason.
QString applyChange(sqlite3* db, sqlite3_changeset_iter* iter, std::map<QByteArray, TargetTable>& tables)
{
    const char* tableName = nullptr;
    int columnCount = 0;
    int op = 0;
    int indirect = 0;
    if (sqlite3changeset_op(iter, &tableName, &columnCount, &op, &indirect) != SQLITE_OK || tableName == nullptr) {
        return QStringLiteral("the delta is damaged");
    }
    const QByteArray name(tableName);
    unsigned char* primaryKey = nullptr;
    int keyColumns = 0;
    sqlite3changeset_pk(iter, &primaryKey, &keyColumns);
    // The flags have one entry per column. Only the first may be set, as make() produces: a table
    // of two columns plus the rowid gives 1, 0, 0. The code below takes value 0 as the rowid and
    // would address wrong rows under another key.
    if (keyColumns < 1 || primaryKey[0] == 0 || std::count(primaryKey, primaryKey + keyColumns, 1) != 1) {
        return QStringLiteral("the delta's table %1 is not keyed by rowid").arg(QString::fromUtf8(name));
    }
    auto found = tables.find(name);
    if (found == tables.end()) {
        TargetTable table;
        // SQLite's own tables keep an empty column list, so the next test refuses changes to them.
        if (!name.startsWith("sqlite_")) {
            table.columns = columnsOf(db, "main", name);
        }
        found = tables.emplace(name, std::move(table)).first;
    }
    TargetTable& table = found->second;
    // The patchset has one column more than the table, the rowid: data_update has 2, so its
    // changes must have 3. This also keeps the index i - 1 below within the list.
    if (table.columns.isEmpty() || table.columns.size() + 1 != columnCount) {
        return QStringLiteral("the delta's table %1 does not match the installed catalogue").arg(QString::fromUtf8(name));
    }

    sqlite3_value* rowid = nullptr;
    sqlite3_stmt* st = nullptr;
    OwnedStatement update;
    if (op == SQLITE_INSERT) {
        if (!table.insert) {
            // Three columns give "?1, ?2, ?3". Value i of the change goes to parameter i + 1, so
            // the rowid lands in ?1 and the table's columns follow in order.
            QByteArray marks;
            for (int i = 1; i <= columnCount; ++i) {
                marks += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
            }
            table.insert = prepareOwned(db, "insert into " + quoted(name) + " (rowid, " + quotedList(table.columns) +
                                                ") values (" + marks + ")");
        }
        st = table.insert.get();
        for (int i = 0; st != nullptr && i < columnCount; ++i) {
            sqlite3_value* value = nullptr;
            sqlite3changeset_new(iter, i, &value);
            sqlite3_bind_value(st, i + 1, value);
        }
    } else if (op == SQLITE_DELETE) {
        if (!table.remove) {
            table.remove = prepareOwned(db, "delete from " + quoted(name) + " where rowid = ?1");
        }
        st = table.remove.get();
        // A patchset's delete carries nothing but the key, so the row is found by its rowid and
        // its old contents are not compared.
        sqlite3changeset_old(iter, 0, &rowid);
        if (st != nullptr) {
            sqlite3_bind_value(st, 1, rowid);
        }
    } else if (op == SQLITE_UPDATE) {
        // A patchset's update holds the new values of the changed columns.
        QByteArray assignments;
        // Pairs of column index and new value. The values belong to the iterator and last until it
        // moves on, so they are bound and used within this call.
        QList<std::pair<int, sqlite3_value*>> changed;
        for (int i = 1; i < columnCount; ++i) {
            sqlite3_value* value = nullptr;
            if (sqlite3changeset_new(iter, i, &value) == SQLITE_OK && value != nullptr) {
                changed.append({i, value});
                // Parameter 1 is the rowid, so the first changed column gets ?2. If only the last
                // of two columns changed, i is 2, the name is columns.at(1) and the assignment
                // reads = ?2. The binding loop below follows the same numbering.
                assignments += (assignments.isEmpty() ? "" : ", ") + quoted(table.columns.at(i - 1)) + " = ?" +
                               QByteArray::number(changed.size() + 1);
            }
        }
        sqlite3changeset_old(iter, 0, &rowid);
        // An update without new values leaves the row as it is; an empty assignment list would not
        // be valid SQL.
        if (changed.isEmpty()) {
            return {};
        }
        // Prepared anew for each update because the set of changed columns varies from row to row.
        // The handle is declared outside this branch so that the statement is still alive when it
        // is stepped below.
        update = prepareOwned(db, "update " + quoted(name) + " set " + assignments + " where rowid = ?1");
        st = update.get();
        if (st != nullptr) {
            sqlite3_bind_value(st, 1, rowid);
            for (int i = 0; i < changed.size(); ++i) {
                sqlite3_bind_value(st, i + 2, changed.at(i).second);
            }
        }
    } else {
        return QStringLiteral("the delta is damaged");
    }
    if (st == nullptr) {
        return QStringLiteral("the delta's table %1 cannot be written: %2").arg(QString::fromUtf8(name), errorOf(db));
    }
    // The row count is what reveals a missing row: an update or delete that matches nothing still
    // ends with SQLITE_DONE, but with 0 changes. An insert on a taken rowid fails in the step
    // itself. The reset lets a cached statement run again for the next row.
    const int rc = sqlite3_step(st);
    const int changes = sqlite3_changes(db);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE || changes != 1) {
        return QStringLiteral("the delta does not fit the installed catalogue (table %1)").arg(QString::fromUtf8(name));
    }
    return {};
}

// Copies the database at `basePath` into the new file `resultPath`.
QString copyCatalogue(const QString& basePath, const QString& resultPath)
{
    QString error;
    OwnedConnection base = openFile(basePath, SQLITE_OPEN_READONLY, error);
    if (!base) {
        return error;
    }
    OwnedConnection result = openFile(resultPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!result) {
        return error;
    }
    // SQLite's backup copies whole pages, so rowids and schema text arrive unchanged, which both
    // the patchset and the digest depend on.
    sqlite3_backup* backup = sqlite3_backup_init(result.get(), "main", base.get(), "main");
    if (backup == nullptr) {
        return QStringLiteral("the installed catalogue cannot be copied: %1").arg(errorOf(result.get()));
    }
    // -1 copies all pages in one step. The backup must be finished whatever that step returned,
    // since finishing frees it. Both connections close on return, before apply() opens the copy
    // again.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        return QStringLiteral("the installed catalogue cannot be copied: %1").arg(errorOf(result.get()));
    }
    return {};
}

}  // namespace

CatalogueDelta::Made CatalogueDelta::make(const QString& fromPath, const QString& toPath)
{
    Made made;
    for (const QString& path : {fromPath, toPath}) {
        if (!QFileInfo(path).isFile()) {
            made.error = QStringLiteral("%1 is not there").arg(QFileInfo(path).fileName());
            return made;
        }
    }
    // The keyed views live in two private scratch files of their own.
    OwnedConnection db = openFile(QString(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, made.error);
    if (!db) {
        return made;
    }
    sqlite3* d = db.get();
    // The URI is bound as a value, while the schema name is pasted into the SQL and must therefore
    // be a plain literal.
    auto attach = [&](const QByteArray& uri, const char* name) {
        OwnedStatement st = prepareOwned(d, QByteArray("attach ?1 as ") + name);
        if (!st) {
            return false;
        }
        sqlite3_bind_text(st.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
        return sqlite3_step(st.get()) == SQLITE_DONE;
    };
    // The scratch database main will hold the new rows and "old" the old ones; the two source
    // files are attached read-only.
    if (!attach(readOnlyUri(fromPath), "src_old") || !attach(readOnlyUri(toPath), "src_new") || !attach("", "old")) {
        made.error = QStringLiteral("the catalogues cannot be read: %1").arg(errorOf(d));
        return made;
    }
    const QList<QByteArray> schema = schemaOf(d, "src_new");
    // Equal schemas let one column list serve both files in the loop below. The comparison is on
    // the text of the CREATE statements, so even a difference in spacing is refused.
    if (schema.isEmpty() || schema != schemaOf(d, "src_old")) {
        made.error = QStringLiteral("the two catalogues' schemas differ");
        return made;
    }
    const QList<QByteArray> tables = tablesOf(d, "src_new");
    if (!run(d, "pragma main.journal_mode = off; pragma old.journal_mode = off; begin", made.error)) {
        return made;
    }
    for (const QByteArray& table : tables) {
        const QList<QByteArray> columns = columnsOf(d, "src_new", table);
        // The name would otherwise appear twice in the keyed table and creating it would fail.
        if (columns.contains(kRowidColumn)) {
            made.error = QStringLiteral("table %1 has a column named %2").arg(QString::fromUtf8(table),
                                                                            QString::fromUtf8(kRowidColumn));
            return made;
        }
        if (!copyKeyed(d, "src_new", "main", table, columns, made.error) ||
            !copyKeyed(d, "src_old", "old", table, columns, made.error)) {
            return made;
        }
    }
    // SQLite refuses to detach a database inside a transaction, so the commit comes first.
    if (!run(d, "commit; detach src_old; detach src_new", made.error)) {
        return made;
    }

    sqlite3_session* session = nullptr;
    // Created after the rows were copied: a session records changes to its attached tables, and
    // here only the differences found below should enter it.
    if (sqlite3session_create(d, "main", &session) != SQLITE_OK) {
        made.error = QStringLiteral("no session: %1").arg(errorOf(d));
        return made;
    }
    // Declared after db, so it is destroyed first; a session must be deleted before its connection
    // is closed.
    std::unique_ptr<sqlite3_session, void (*)(sqlite3_session*)> owned(session, sqlite3session_delete);
    for (const QByteArray& table : tables) {
        char* message = nullptr;
        // A table must be attached to the session before it can be compared. The diff records what
        // turns the table in "old" into the one in main, so swapping the two would reverse the
        // delta.
        if (sqlite3session_attach(session, table.constData()) != SQLITE_OK ||
            sqlite3session_diff(session, "old", table.constData(), &message) != SQLITE_OK) {
            made.error = QStringLiteral("table %1 cannot be compared: %2")
                             .arg(QString::fromUtf8(table), QString::fromUtf8(message ? message : sqlite3_errmsg(d)));
            sqlite3_free(message);
            return made;
        }
    }
    int size = 0;
    void* bytes = nullptr;
    // Unlike a changeset, a patchset leaves out the old values of columns outside the key, which
    // makes it smaller. The buffer is SQLite's and is freed once copied.
    if (sqlite3session_patchset(session, &size, &bytes) != SQLITE_OK) {
        made.error = QStringLiteral("the delta cannot be written: %1").arg(errorOf(d));
        return made;
    }
    made.patchset = QByteArray(static_cast<const char*>(bytes), size);
    sqlite3_free(bytes);
    return made;
}

QString CatalogueDelta::apply(const QString& basePath, const QByteArray& patchset, const QString& resultPath)
{
    QFile::remove(resultPath);
    QString error = copyCatalogue(basePath, resultPath);
    if (error.isNull()) {
        // The connection lives in this block, so it is closed, and an unfinished transaction
        // rolled back, before the file is removed below.
        OwnedConnection db = openFile(resultPath, SQLITE_OPEN_READWRITE, error);
        if (db && run(db.get(), "begin", error)) {
            std::map<QByteArray, TargetTable> tables;
            sqlite3_changeset_iter* iter = nullptr;
            // The iterator reads from the caller's buffer without copying it, so `patchset` must
            // outlive it. An empty patchset gives no changes, and the result is a plain copy.
            if (sqlite3changeset_start(&iter, int(patchset.size()), const_cast<char*>(patchset.constData())) !=
                SQLITE_OK) {
                error = QStringLiteral("the delta is damaged");
            } else {
                int rc = SQLITE_OK;
                // Stops at the first change that does not fit, leaving rc at SQLITE_ROW; hence the
                // test below looks at rc only when there is no error yet.
                while (error.isNull() && (rc = sqlite3changeset_next(iter)) == SQLITE_ROW) {
                    error = applyChange(db.get(), iter, tables);
                }
                // Finalizing is needed in either case to free the iterator, and it repeats an
                // error met while reading. A more specific reason from applyChange() is kept.
                if (sqlite3changeset_finalize(iter) != SQLITE_OK || (error.isNull() && rc != SQLITE_DONE)) {
                    error = error.isNull() ? QStringLiteral("the delta is damaged") : error;
                }
            }
            tables.clear();  // their statements go before the commit
            QString commitError;
            if (error.isNull() && !run(db.get(), "commit", commitError)) {
                error = QStringLiteral("the patched catalogue cannot be written: %1").arg(commitError);
            }
        }
    }
    if (!error.isNull()) {
        QFile::remove(resultPath);
    }
    return error;
}

std::optional<QString> CatalogueDelta::contentDigest(const QString& path)
{
    QString error;
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    OwnedConnection db = openFile(path, SQLITE_OPEN_READONLY, error);
    if (!db) {
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each item is preceded by its length in 8 bytes, so that "ab", "c" and "a", "bc" hash
    // differently. Changing a width or the order of anything hashed changes the digests, and those
    // already stored would no longer match.
    auto addSized = [&hash](const char* data, qint64 size) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
        hash.addData(QByteArrayView(data, size));
    };
    const QList<QByteArray> schema = schemaOf(db.get(), "main");
    if (schema.isEmpty()) {
        return std::nullopt;
    }
    for (const QByteArray& entry : schema) {
        addSized(entry.constData(), entry.size());
    }
    for (const QByteArray& table : tablesOf(db.get(), "main")) {
        // The rowid is selected as column 0 and hashed like the others, so rows with equal values
        // but different rowids give different digests.
        OwnedStatement rows = prepareOwned(db.get(), "select rowid, * from " + quoted(table) + " order by rowid");
        if (!rows) {
            return std::nullopt;
        }
        const int columns = sqlite3_column_count(rows.get());
        // Hashed even when the table is empty, and it marks where one table's rows end and the
        // next begin.
        addSized(table.constData(), table.size());
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                // The type byte tells the integer 1 from the text "1". A null value adds this byte
                // alone. Each value is then read in its own type, so SQLite converts nothing.
                const char type = char(sqlite3_column_type(rows.get(), i));
                hash.addData(QByteArrayView(&type, 1));
                if (type == SQLITE_INTEGER) {
                    const sqlite3_int64 value = sqlite3_column_int64(rows.get(), i);
                    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
                } else if (type == SQLITE_FLOAT) {
                    const double value = sqlite3_column_double(rows.get(), i);
                    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
                } else if (type == SQLITE_TEXT) {
                    const QByteArray text = textOf(rows.get(), i);
                    addSized(text.constData(), text.size());
                } else if (type == SQLITE_BLOB) {
                    addSized(static_cast<const char*>(sqlite3_column_blob(rows.get(), i)),
                             sqlite3_column_bytes(rows.get(), i));
                }
            }
        }
        // The loop also ends on a read error, and a digest over part of the rows must not be
        // returned.
        if (rc != SQLITE_DONE) {
            return std::nullopt;
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace kivo
