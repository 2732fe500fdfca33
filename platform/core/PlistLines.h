#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace kivo {

// Where the parts of an XML property list stand in its file, so that a
// reader of the file can be told the line of a value it cannot use. Paths
// name a dictionary's keys and an array's indexes, joined by "/":
// "service_url", "languages/2", "explore_items/0/query". A binary property
// list has no lines: every path is unknown (line 0).
//
// Ownership: a value type.
// Threads: any thread.
class PlistLines {
public:
    // Reads `data`. When the XML is not well formed, errorLine() and
    // errorText() say where and why.
    static PlistLines locate(const QByteArray& data);

    // The line of a path's key (for a dictionary entry) or value (for an
    // array item); 0 when unknown.
    int lineOf(const QString& path) const { return lines_.value(path, 0); }
    // The line of the first error in the XML; 0 when there is none.
    int errorLine() const { return errorLine_; }
    QString errorText() const { return errorText_; }

private:
    QHash<QString, int> lines_;
    int errorLine_ = 0;
    QString errorText_;
};

}  // namespace kivo
