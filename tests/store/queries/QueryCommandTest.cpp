/*
 * Runs the catalogue tool as a child process with its query subcommand and judges it from outside,
 * by exit status, standard output and standard error. The fixture writes a small SQLite catalogue
 * into a new temporary directory before a test starts. The run helper launches the tool on that
 * file, or on another one, and packs what came back into a Result. The JSON helpers then turn
 * output lines into objects or id lists, which the tests compare in order. One test also hashes
 * the catalogue before and after several commands to show that querying leaves it untouched.
 */
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

using namespace kivo::test;

namespace {

const char* kRows = R"SQL(
INSERT INTO consolidated_brand VALUES (3, 'Arte Group');
INSERT INTO brand (id, name, eng_search, consolidated_brand_id, celebrity) VALUES
  (7, 'Arte', 'arte', 3, 1), (8, 'Artisan', 'artisan', 3, 0);
INSERT INTO fragrance (id, name, brand_id, brand_name, eng_search, brand_search, stocked, fr_name, de_name,
                       external_product_id, last_modified, family_id, salesbites, new, online_only) VALUES
  (12, 'Rose "Noir"', 7, 'Arte', 'ROSE NOIR', 'ARTE', 1, 'Rose Noire', NULL, '12', 1300000000.5, 4,
   'line one' || char(10) || 'line two', 1, 0),
  (13, 'Tulip Rose', 99, NULL, 'TULIP ROSE', NULL, 0, NULL, 'Tulpe', '123', NULL, 4, NULL, 0, 0);
INSERT INTO recommendation VALUES (12, 13, 1, 2, 3, 1, 1, 1), (12, 13, 1, 2, 3, 2, 1, 2), (12, 12, 0, 0, 0, 3, 1, 2);
INSERT INTO style VALUES (1, 'Delicious', 'Delicieux', NULL, NULL);
INSERT INTO note_consolidated VALUES (1, 'Rose', 'Rose FR', 'Roos', 'Rose DE', 0);
INSERT INTO accord_fragrance_link VALUES (12, 1, 2, 1, 0, 5, 1);
)SQL";

// What one finished run of the tool left behind.
struct Result {
    // Stays at -1 when the tool crashed, so a crash matches neither the expected 0 nor the
    // expected 2.
    int exitCode = -1;
    QList<QByteArray> lines;
    QByteArray errors;
};

// GoogleTest builds a new fixture object for each test, so the tests share no files and may damage
// or add to their own directory.
class QueryCommandTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running against a directory that could not
    // be created.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        catalogue_ = dir_.filePath(QStringLiteral("catalogue.sqlite"));
        writeCatalogue(catalogue_, QString::fromUtf8(kRows));
    }

    // Starts the tool, waits up to 30 seconds and collects its output. An empty db selects the
    // fixture's own catalogue. Since the function returns a value, it can't use the ASSERT macros,
    // which need a void function, so a timeout is recorded and the function carries on.
    Result run(const QStringList& args, const QString& db = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Would be created if the command looked at a documents folder.
        env.insert(QStringLiteral("KIVO_DATA_DIR"), dataDir());
        // A path that the child resolves through HOME lands inside the temporary directory, not in
        // the home of whoever runs the tests.
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        process.setProcessEnvironment(env);
        // The database option comes first, so args may begin with further options such as
        // --language before the operation name.
        QStringList all = {QStringLiteral("query"), QStringLiteral("--db"), db.isEmpty() ? catalogue_ : db};
        all += args;
        process.start(QStringLiteral(KIVO_CATALOGUE_TOOL), all);
        EXPECT_TRUE(process.waitForFinished(30000));
        Result result;
        // QProcess gives a meaningful exit code only after a normal exit.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        const QByteArray out = process.readAllStandardOutput();
        // Splitting "a\n" gives "a" and an empty tail, and splitting empty output gives one empty
        // entry. Dropping that one entry makes the list size equal the number of printed lines. An
        // extra blank line would still be counted.
        result.lines = out.split('\n');
        if (!result.lines.isEmpty() && result.lines.last().isEmpty()) {
            result.lines.removeLast();
        }
        result.errors = process.readAllStandardError();
        return result;
    }

    // A line that doesn't parse is reported with its text. The caller then gets an empty object,
    // so its own value checks fail as well.
    static QJsonObject object(const QByteArray& line)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        return doc.object();
    }

    // Keeps the output order, so comparing the result also checks the sorting. A line without the
    // key adds 0 and doesn't shorten the list.
    static QList<qint64> ids(const Result& result, const char* key)
    {
        QList<qint64> ids;
        for (const QByteArray& line : result.lines) {
            ids.append(object(line).value(QLatin1String(key)).toInteger());
        }
        return ids;
    }

    QString dataDir() const { return dir_.filePath(QStringLiteral("data")); }

    // Deletes the directory and its contents when the fixture is destroyed.
    QTemporaryDir dir_;
    QString catalogue_;
};

TEST_F(QueryCommandTest, PrintsAFragranceAsOneJsonLine)
{
    // With French chosen, name comes from fr_name while safeName keeps the base name.
    const Result result = run({"--language", "fr", "findFragrance", "12"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.constData();
    ASSERT_EQ(result.lines.size(), 1);
    const QJsonObject f = object(result.lines[0]);
    EXPECT_EQ(f.value("fragranceId").toInteger(), 12);
    EXPECT_EQ(f.value("name").toString(), QStringLiteral("Rose Noire"));
    EXPECT_EQ(f.value("safeName").toString(), QStringLiteral("Rose \"Noir\""));
    // The line break must travel as an escape inside the JSON string. Printed raw, it would split
    // the record and break the check for a single line.
    EXPECT_EQ(f.value("salesbites").toString(), QStringLiteral("line one\nline two"));
    // A missing key would be undefined, not null, so this also proves that the key is printed.
    EXPECT_TRUE(f.value("phonetic").isNull());
    // Comparing with a QJsonValue checks the type too: the number 1 would not equal true.
    EXPECT_EQ(f.value("stocked"), QJsonValue(true));
    EXPECT_EQ(f.value("newFragrance"), QJsonValue(true));
    EXPECT_EQ(f.value("onlineOnly"), QJsonValue(false));
    EXPECT_DOUBLE_EQ(f.value("lastModifiedOn").toDouble(), 1300000000.5);
    EXPECT_EQ(f.value("brandName").toString(), QStringLiteral("Arte"));
    const QJsonObject brand = f.value("brand").toObject();
    EXPECT_EQ(brand.value("brandId").toInteger(), 7);
    EXPECT_EQ(brand.value("celebrity"), QJsonValue(true));
    EXPECT_EQ(brand.value("lastModifiedOn"), QJsonValue(0));
    // Adding or dropping a key in the printed record fails here, even if the values checked above
    // still match.
    EXPECT_EQ(f.keys().size(), 30);
}

TEST_F(QueryCommandTest, OperationsAndTheirOutput)
{
    // One command line with its expected output. With an idKey, only that field is compared, line
    // by line; otherwise the whole text must match.
    struct Case {
        const char* label;
        QStringList args;
        const char* idKey;  // nullptr: compare the raw lines
        QList<qint64> ids;
        QList<QByteArray> raw = {};
    };
    const Case cases[] = {
        {"search, stocked or not", {"findFragrancesForSearchTerm", "rose"}, "fragranceId", {12, 13}},
        {"empty search term matches everything", {"findFragrancesForSearchTerm", ""}, "fragranceId", {12, 13}},
        {"stocked family list", {"findFragrancesForFamily", "4"}, "fragranceId", {}},
        {"product code prefix", {"findFragrancesForEpos", "12"}, "fragranceId", {12, 13}},
        {"all stocked", {"allFragrancesForLanguage"}, "fragranceId", {12}},
        {"lookup that finds nothing", {"findFragrance", "99"}, nullptr, {}, {"null"}},
        {"brand groups", {"findBrandsForSearchTerm", "ar", "--consolidated"}, "consolidatedBrandId", {3}},
        {"single brands", {"findBrandsForSearchTerm", "ar"}, "brandId", {7, 8}},
        {"recommendations, each once", {"findRecommendationsforFragrance", "12"}, "recommendationFragranceId",
         {13, 12}},
        {"recommendations by gender", {"findRecommendationsforFragrance", "12", "--gender", "2"},
         "recommendationFragranceId", {13, 12}},
        {"style pictures", {"imageForStyle", "4"}, nullptr, {}, {"\"button_fresh\""}},
        {"no style picture", {"headerImageForStyle", "9"}, nullptr, {}, {"null"}},
        {"explore refuses a delete", {"findFragrancesUsingQuery", "delete from fragrance"}, "fragranceId", {}},
        {"explore query", {"findFragrancesUsingQuery", "select * from fragrance"}, "fragranceId", {12}},
        {"explore group", {"findFragrancesForSearchType", "7"}, "fragranceId", {12}},
        {"a shared name goes to the entity's own service", {"findAccordType", "2"}, nullptr, {}, {"null"}},
        {"qualified name", {"AccordFragranceLinkManager.findAccordType", "2"}, "fragranceId", {12}},
        {"qualified link lookup", {"AccordFragranceLinkManager.find", "12", "1", "2"}, nullptr, {},
         {R"({"fragranceId":12,"accordId":1,"accordTypeId":2,"noteConsolidatedId":1,"dominant":true,)"
          R"("impressions":false,"lastModifiedOn":5})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result result = run(c.args);
        // Stops the whole table at the first failing command, since its output would mean nothing.
        ASSERT_EQ(result.exitCode, 0) << result.errors.constData();
        if (c.idKey != nullptr) {
            EXPECT_EQ(ids(result, c.idKey), c.ids);
        } else {
            EXPECT_EQ(result.lines, c.raw);
        }
    }
}

TEST_F(QueryCommandTest, LanguageIsAlsoTheUserLanguage)
{
    // Styles and the note search read the user language, not an argument.
    Result result = run({"--language", "fr", "findAllStyles"});
    ASSERT_EQ(result.lines.size(), 1);
    EXPECT_EQ(object(result.lines[0]).value("name").toString(), QStringLiteral("Delicieux"));
    // Only the German name, Rose DE, contains the term, so a hit proves that the search used the
    // German column.
    result = run({"--language", "de", "findNotesConsolidatedForSearchTerm", "de"});
    ASSERT_EQ(result.lines.size(), 1);
    EXPECT_EQ(object(result.lines[0]).value("name").toString(), QStringLiteral("Rose DE"));
    // The English term still finds fragrance 13, although the name printed for it is Tulpe.
    result = run({"--language", "de", "findFragrancesForSearchTerm", "tulip"});
    ASSERT_EQ(result.lines.size(), 1);
    EXPECT_EQ(object(result.lines[0]).value("name").toString(), QStringLiteral("Tulpe"));
    // Without the option the names are English again, so the earlier runs left no language setting
    // behind.
    result = run({"findAllStyles"});
    ASSERT_EQ(result.lines.size(), 1);
    EXPECT_EQ(object(result.lines[0]).value("name").toString(), QStringLiteral("Delicious"));
}

TEST_F(QueryCommandTest, ErrorsExitWithStatusTwo)
{
    const QString notADatabase = dir_.filePath(QStringLiteral("notes.txt"));
    {
        // The inner scope closes the file, which flushes the text to disk before the tool reads
        // it.
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a catalogue, just some text that is long enough to be looked at");
    }
    const QString emptyDatabase = dir_.filePath(QStringLiteral("empty.sqlite"));
    // Creating and dropping a table makes SQLite write a real database header, so this file is a
    // valid database without tables, unlike the zero-byte one below.
    runSql(emptyDatabase, QStringLiteral("CREATE TABLE other (id INTEGER); DROP TABLE other;"));
    const QString zeroBytes = dir_.filePath(QStringLiteral("zero.sqlite"));
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement.
    QFile(zeroBytes).open(QIODevice::WriteOnly);
    const QString noFragrance = dir_.filePath(QStringLiteral("no-fragrance.sqlite"));
    writeCatalogue(noFragrance, QStringLiteral("DROP TABLE fragrance;"));
    struct Case {
        const char* label;
        QStringList args;
        QString db;
        const char* message;
    };
    // The large numbers would look valid if cut to 32 bits: 4294967296 is 2^32 and would become
    // group 0, and 4294967298 would become gender 2. Both must be rejected before they are
    // narrowed. An empty db field means the normal catalogue, so those failures come from the
    // arguments alone.
    const Case cases[] = {
        {"unknown operation", {"findUnicorns"}, {}, "unknown operation"},
        {"missing argument", {"findFragrance"}, {}, "wrong arguments"},
        {"extra argument", {"findAllStyles", "3"}, {}, "wrong arguments"},
        {"not a number", {"findFragrance", "twelve"}, {}, "not a number"},
        // 2^32 + 12 would be bound as 12 and print fragrance 12.
        {"id beyond 32 bits", {"findFragrance", "4294967308"}, {}, "out of range"},
        {"group beyond 32 bits", {"findFragrancesForSearchType", "4294967296"}, {}, "out of range"},
        {"gender beyond 32 bits", {"findRecommendationsforFragrance", "12", "--gender", "4294967298"}, {},
         "out of range"},
        {"unknown option", {"findFragrance", "12", "--gender", "1"}, {}, "unknown option"},
        {"no operation", {}, {}, "no operation"},
        {"missing file", {"findFragrance", "12"}, dir_.filePath(QStringLiteral("missing.sqlite")), "no such file"},
        {"not a database", {"findFragrance", "12"}, notADatabase, "cannot read the catalogue"},
        // An SQLite file is not yet a catalogue: these printed null and exited 0.
        {"an empty database", {"findFragrance", "12"}, emptyDatabase, "not a catalogue: the table data_update is missing"},
        {"a zero-byte file", {"findFragrance", "12"}, zeroBytes, "not a catalogue"},
        {"a table missing", {"findFragrance", "12"}, noFragrance, "not a catalogue: the table fragrance is missing"},
        {"ambiguous name", {"find", "1", "2"}, {}, "several services"},
        {"writing operation", {"AccordFragranceLinkManager.deleteAll"}, {}, "only reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result result = run(c.args, c.db);
        EXPECT_EQ(result.exitCode, 2);
        // Nothing may reach standard output on an error, so a reader of the output can't mistake a
        // message for a record.
        EXPECT_TRUE(result.lines.isEmpty());
        EXPECT_TRUE(result.errors.contains(c.message)) << result.errors.constData();
    }
    // Started by hand because run() always passes --db, the very option left out here.
    QProcess process;
    process.start(QStringLiteral(KIVO_CATALOGUE_TOOL), {QStringLiteral("query"), QStringLiteral("findAllStyles")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("--db FILE is required"));
}

TEST_F(QueryCommandTest, NeverChangesTheFileOrTouchesADocumentsFolder)
{
    // Hashes the raw bytes, so even a change that leaves the rows alike would show.
    auto digest = [this] {
        QFile file(catalogue_);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    // The refused SQL exits 0 and the writing operation below exits 2, yet both must leave the
    // bytes alone.
    EXPECT_EQ(run({"findFragrancesUsingQuery", "delete from fragrance"}).exitCode, 0);
    EXPECT_EQ(run({"findFragrancesForSearchTerm", "rose"}).exitCode, 0);
    EXPECT_EQ(run({"AccordFragranceLinkManager.deleteAll"}).exitCode, 2);
    EXPECT_EQ(digest(), before);
    EXPECT_FALSE(QDir(dataDir()).exists());
    // Also rules out journal or other side files that SQLite might leave next to the catalogue.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"catalogue.sqlite"});
}

}  // namespace
