/*
 * Checks that a delta made from two catalogue files turns a copy of the older one into the newer
 * one, and that a delta which doesn't fit is refused without leaving a result. The catalogues are
 * built from the same base rows plus a few SQL changes, each test in its own temporary folder.
 * CatalogueDelta::make() gives a patchset, apply() writes the patched file, and contentDigest()
 * decides whether two files hold the same. The digest carries most of the proof, so one test is
 * about what it must tell apart. Errors come back as strings, where null means success.
 */
#include "tests/support/TestSupport.h"

#include "store/CatalogueDelta.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kivo;
using namespace kivo::test;

namespace {

// The older catalogue every case starts from: rows in a keyed table, in the
// text-keyed sub_note table and in link tables without a key.
const QString kBaseRows = QStringLiteral(
    "INSERT INTO data_update VALUES (1, 1000);"
    "INSERT INTO client_profile VALUES (1, 'old', 'old');"
    "INSERT INTO fragrance (id, name, brand_name) VALUES (1, 'Rose Noire', 'Maison A'), (2, 'Vetiver', 'Maison B'),"
    " (3, 'Iris', 'Maison C');"
    "INSERT INTO sub_note VALUES ('a', 'Amber', 1), ('b', 'Birch', 1);"
    "INSERT INTO recommendation (parent_fragrance_id, recommendation_fragrance_id, priority)"
    " VALUES (1, 2, 1), (1, 3, 2), (2, 1, 1);");

class CatalogueDeltaTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes a catalogue from the base rows followed by the changes, so the changes can update or
    // delete base rows. Empty changes give the base catalogue itself.
    QString catalogue(const QString& name, const QString& changes)
    {
        const QString path = file(name);
        writeCatalogue(path, kBaseRows + changes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(CatalogueDeltaTest, APatchedCopyHoldsExactlyTheNewerCatalogue)
{
    struct Case {
        const char* name;
        const char* changes;  // SQL that turns the older catalogue into the newer
    };
    const Case cases[] = {
        {"nothing changed", ""},
        {"one value", "UPDATE fragrance SET name = 'Rose Blanche' WHERE id = 1;"},
        {"a value becomes NULL and a number becomes text",
         "UPDATE fragrance SET brand_name = NULL, name = 12 WHERE id = 2;"},
        {"rows added and removed in a keyed table",
         "DELETE FROM fragrance WHERE id = 3; INSERT INTO fragrance (id, name) VALUES (7, 'Oud');"},
        {"a text-keyed row replaced", "DELETE FROM sub_note WHERE id = 'a'; INSERT INTO sub_note VALUES ('a', 'Aldehyde', 2);"},
        {"link rows without a key: one removed, one added, one changed",
         "DELETE FROM recommendation WHERE priority = 2 AND parent_fragrance_id = 1;"
         "INSERT INTO recommendation (parent_fragrance_id, recommendation_fragrance_id, priority) VALUES (3, 1, 5);"
         "UPDATE recommendation SET priority = 9 WHERE parent_fragrance_id = 2;"},
        {"a newer date", "UPDATE data_update SET last_update = 2000;"},
    };
    const QString older = catalogue(QStringLiteral("older.sqlite"), {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString newer = catalogue(QStringLiteral("newer.sqlite"), QString::fromUtf8(c.changes));
        const CatalogueDelta::Made made = CatalogueDelta::make(older, newer);
        ASSERT_TRUE(made.error.isNull()) << made.error.toStdString();
        // The patchset is empty exactly when the case changes nothing. That empty patchset still
        // goes through apply() below, which has to accept it and produce a full copy.
        EXPECT_EQ(made.patchset.isEmpty(), QByteArray(c.changes).isEmpty());

        const QString patched = file(QStringLiteral("patched.sqlite"));
        const QString error = CatalogueDelta::apply(older, made.patchset, patched);
        ASSERT_TRUE(error.isNull()) << error.toStdString();
        // Two missing digests would compare equal, so this makes sure there is a digest before the
        // comparison below.
        ASSERT_TRUE(CatalogueDelta::contentDigest(newer).has_value());
        EXPECT_EQ(CatalogueDelta::contentDigest(patched), CatalogueDelta::contentDigest(newer));
        // Rows keep their order: a list read without ORDER BY reads alike.
        const QString order = QStringLiteral(
            "select group_concat(recommendation_fragrance_id || ':' || priority) from recommendation");
        EXPECT_EQ(queryValue(patched, order), queryValue(newer, order));
        EXPECT_EQ(CatalogueDelta::contentDigest(older), CatalogueDelta::contentDigest(file(QStringLiteral("older.sqlite"))));
    }
}

TEST_F(CatalogueDeltaTest, TheDigestTellsApartWhatQueriesTellApart)
{
    struct Case {
        const char* name;
        const char* changes;
    };
    // These are differences a reader of the catalogue could notice without a plain comparison of
    // row sets showing them: the order of link rows, an added index, an empty text where there was
    // NULL.
    const Case cases[] = {
        {"a number stored as text", "UPDATE fragrance SET brand_id = '5' WHERE id = 1;"},
        {"the same rows in another order",
         "DELETE FROM recommendation; INSERT INTO recommendation (parent_fragrance_id, recommendation_fragrance_id,"
         " priority) VALUES (2, 1, 1), (1, 3, 2), (1, 2, 1);"},
        {"an index more", "CREATE INDEX extra ON fragrance(name);"},
        {"an empty text instead of NULL", "UPDATE fragrance SET phonetic = '' WHERE id = 1;"},
    };
    const std::optional<QString> base = CatalogueDelta::contentDigest(catalogue(QStringLiteral("base.sqlite"), {}));
    ASSERT_TRUE(base.has_value());
    EXPECT_EQ(base->size(), 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString changed = catalogue(QStringLiteral("changed.sqlite"), QString::fromUtf8(c.changes));
        EXPECT_NE(CatalogueDelta::contentDigest(changed), base);
    }
    // A missing file gives no digest at all, so it can't be mistaken for an empty catalogue.
    EXPECT_FALSE(CatalogueDelta::contentDigest(file(QStringLiteral("absent.sqlite"))).has_value());
}

TEST_F(CatalogueDeltaTest, ADeltaThatDoesNotFitIsRefusedAndLeavesNothing)
{
    const QString older = catalogue(QStringLiteral("older.sqlite"), {});
    // One update, one delete and one insert, so each base below can clash with one of them while
    // others would still fit.
    const QString newer = catalogue(QStringLiteral("newer.sqlite"),
                                    QStringLiteral("UPDATE fragrance SET name = 'Rose Blanche' WHERE id = 1;"
                                                   "DELETE FROM fragrance WHERE id = 2;"
                                                   "INSERT INTO fragrance (id, name) VALUES (8, 'Neroli');"));
    const QByteArray patchset = CatalogueDelta::make(older, newer).patchset;
    // An empty patchset has nothing that could clash, so the cases below would prove nothing with
    // it.
    ASSERT_FALSE(patchset.isEmpty());

    struct Case {
        const char* name;
        QString base;
        QByteArray patchset;
    };
    // In the first case the update of row 1 and the insert of row 8 fit and only the delete of row
    // 2 doesn't; the delta must still be refused as a whole. The last three cases fail for other
    // reasons: damaged bytes, bytes that are no patchset, and no base file.
    const Case cases[] = {
        {"a base without the row to delete",
         catalogue(QStringLiteral("other1.sqlite"), QStringLiteral("DELETE FROM fragrance WHERE id = 2;")), patchset},
        {"a base that has the row to insert",
         catalogue(QStringLiteral("other2.sqlite"), QStringLiteral("INSERT INTO fragrance (id) VALUES (8);")), patchset},
        {"a base without the table", [&] {
             // The table is dropped after the catalogue has been written, because catalogue()
             // needs it for the base rows.
             const QString path = catalogue(QStringLiteral("other3.sqlite"), {});
             runSql(path, QStringLiteral("DROP TABLE fragrance;"));
             return path;
         }(), patchset},
        {"a truncated delta", older, patchset.left(patchset.size() - 3)},
        {"a delta that is no patchset", older, QByteArray("this is not a delta")},
        {"a base that is not there", file(QStringLiteral("absent.sqlite")), patchset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString result = file(QStringLiteral("result.sqlite"));
        // Taken before apply() so that the base can be compared afterwards. For the absent base
        // both digests are missing and compare equal, which also shows that no readable catalogue
        // was created in its place.
        const std::optional<QString> before = CatalogueDelta::contentDigest(c.base);
        EXPECT_FALSE(CatalogueDelta::apply(c.base, c.patchset, result).isNull());
        // The cases share this one name, so a result left by one of them would also show up in the
        // next.
        EXPECT_FALSE(QFile::exists(result));
        EXPECT_EQ(CatalogueDelta::contentDigest(c.base), before);
    }
}

TEST_F(CatalogueDeltaTest, NoDeltaBetweenDifferentSchemas)
{
    const QString older = catalogue(QStringLiteral("older.sqlite"), {});
    // The added column is the whole difference, as the base rows put nothing into brand. make()
    // must report an error here and not an empty patchset, which would look like "nothing
    // changed".
    const QString newer = catalogue(QStringLiteral("newer.sqlite"), QStringLiteral("ALTER TABLE brand ADD COLUMN x;"));
    EXPECT_FALSE(CatalogueDelta::make(older, newer).error.isNull());
    EXPECT_FALSE(CatalogueDelta::make(older, file(QStringLiteral("absent.sqlite"))).error.isNull());
}

}  // namespace
