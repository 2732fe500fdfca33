#pragma once

#include "tests/support/TestSupport.h"

#include "store/Records.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace kivo::test {

// A scratch catalogue installed as the kiosk's own (so that statements that
// write, such as deleteAll, work), with the install flag set so that nothing
// replaces it, and the user language set to English.
class CatalogueTest : public ScratchEnvironment {
protected:
    void SetUp() override;
    // Writes the schema plus `rows` as the installed catalogue and closes the
    // connection, so the next query reads the new file.
    void loadCatalogue(const QString& rows);
    void setUserLanguage(const QString& code);
    QString catalogueFile() const;
};

// The ids of records, in list order.
template <typename Ptr, typename Id>
QList<qint64> idsOf(const QList<Ptr>& records, Id id)
{
    QList<qint64> ids;
    for (const auto& record : records) {
        ids.append((*record).*id);
    }
    return ids;
}

template <typename Ptr>
QStringList namesOf(const QList<Ptr>& records)
{
    QStringList names;
    for (const auto& record : records) {
        names.append(record->name);
    }
    return names;
}

}  // namespace kivo::test
