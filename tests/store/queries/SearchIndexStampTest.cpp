// The search index's check at start: a catalogue file left as it was is
// known by its identity without reading a row; any change to its rows is
// found and indexed again, also one made in the same instant as the index.

#include "store/SearchIndex.h"
#include "store/SearchIndexStamp.h"
#include "tests/support/TestSupport.h"
#include "tools/catalogue/sample/SampleCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>

namespace kivo::test {
namespace {

using Check = SearchIndex::Check;

class SearchIndexStampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        sample::SampleOptions options;
        options.fragrances = 120;
        options.seed = 3;
        ASSERT_EQ(sample::writeSampleCatalogue(catalogue(), options), QString());
    }

    QString catalogue() const { return folder.filePath(QStringLiteral("catalogue.sqlite")); }
    QString index() const { return folder.filePath(QStringLiteral("catalogue.sqlite-search")); }
    Check ensure() const { return SearchIndex::ensure(catalogue(), index(), cancel); }

    // Rows of the index whose copied search text starts with `prefix`.
    int indexedRowsStartingWith(const char* prefix) const
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        int count = -1;
        if (sqlite3_open_v2(QFile::encodeName(index()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "select count(*) from fragrance_rank where eng_search like ?1 || '%'", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, prefix, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            count = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return count;
    }

    // Rewrites one fragrance's search text in place: the same length, the
    // same file size, only its letters differ.
    void rewriteOneText(const char* letters)
    {
        runSql(catalogue(), QStringLiteral("update fragrance set eng_search = '%1' || substr(eng_search, 6) where id = "
                                           "(select min(id) from fragrance)")
                                .arg(QLatin1String(letters)));
    }

    QTemporaryDir folder;
    std::atomic<bool> cancel{false};
};

TEST_F(SearchIndexStampTest, AnUnchangedFileIsKnownByItsIdentityAndEveryChangeToItsRowsIsIndexedAgain)
{
    ASSERT_EQ(ensure(), Check::Built);
    // Changed at once, within the same instant as the index was made: the
    // identity of a file that was not yet still is never trusted.
    const qint64 sizeBefore = QFileInfo(catalogue()).size();
    rewriteOneText("QWXYZ");
    ASSERT_EQ(QFileInfo(catalogue()).size(), sizeBefore);
    EXPECT_EQ(ensure(), Check::Built);
    EXPECT_EQ(indexedRowsStartingWith("QWXYZ"), 1);
    EXPECT_EQ(ensure(), Check::Confirmed) << "a file changed just now is digested again";

    // Once the file has been still, its identity is kept and a start reads no row.
    QThread::msleep(SearchIndexStamp::kSettledMs + 200);
    EXPECT_EQ(ensure(), Check::Confirmed);
    EXPECT_EQ(ensure(), Check::Unchanged);

    // A change of the file's metadata alone is digested and found the same.
    ASSERT_EQ(::chmod(QFile::encodeName(catalogue()).constData(), 0600), 0);
    EXPECT_EQ(ensure(), Check::Confirmed);

    // A change of its rows, and a copy put in its place, are noticed.
    rewriteOneText("JKJKJ");
    EXPECT_EQ(ensure(), Check::Built);
    EXPECT_EQ(indexedRowsStartingWith("JKJKJ"), 1);
    EXPECT_EQ(indexedRowsStartingWith("QWXYZ"), 0);
    const QString copy = folder.filePath(QStringLiteral("copy.sqlite"));
    ASSERT_TRUE(QFile::copy(catalogue(), copy));
    rewriteOneText("PLPLP");
    ASSERT_TRUE(QFile::remove(catalogue()) && QFile::rename(copy, catalogue()));
    EXPECT_EQ(ensure(), Check::Confirmed) << "the copy holds the indexed rows";
    EXPECT_EQ(indexedRowsStartingWith("JKJKJ"), 1);
}

}  // namespace
}  // namespace kivo::test
