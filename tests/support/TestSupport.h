#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace kivo::test {

// Runs SQL text on a new or existing SQLite file; fails the test on an error.
void runSql(const QString& path, const QString& sql);
// Writes a catalogue with the full schema plus `rows` (more SQL) to `path`.
void writeCatalogue(const QString& path, const QString& rows = {});
// The single integer or text that `sql` selects from the file at `path`.
QString queryValue(const QString& path, const QString& sql);
// Overwrites pages `first` to `last` (counted from 1) of an SQLite file with
// a byte pattern, leaving the rest, header included, intact.
void overwritePages(const QString& path, int first, int last);

// A catalogue the acceptance check must refuse, and the words it gives.
struct RefusedCatalogue {
    const char* name;
    void (*make)(const QString& path);
    const char* reason;
};
// The table of refused catalogues: not a database, zero bytes, damaged pages
// with the header intact, truncated, a table missing, data_update empty or
// without a date, no fragrance.
QList<RefusedCatalogue> refusedCatalogues();
// A catalogue that passes the check: full schema, a date, `fragrances` rows.
void writeAcceptableCatalogue(const QString& path, const QString& name, double lastUpdate, int fragrances = 1);

// Makes every file write of this process fail past `bytes` bytes of a file
// (the kernel's file-size limit, as a full disk fails a write part-way) while
// it lives. The signal that the limit raises is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    qint64 previous_[2] = {0, 0};
    void (*previousHandler_)(int) = nullptr;
};

// A folder on its own small file system (tmpfs of `bytes` bytes), so that
// writes into it meet a really full disk. Mounting needs privileges: when it
// fails, isMounted() is false and why() says why, for the test to skip.
class SmallFolder {
public:
    SmallFolder(const QString& path, qint64 bytes);
    ~SmallFolder();
    bool isMounted() const { return mounted_; }
    QString why() const { return why_; }
    // Fills the folder until the next write of more than `roomLeft` bytes fails.
    void fill(qint64 roomLeft = 0);

private:
    QString path_;
    bool mounted_ = false;
    QString why_;
};

// Compiles a string table of (key, text) entries into the file `qmPath`,
// writing its source to `tsPath` first; fails the test when either fails.
void writeStringTable(const QString& tsPath, const QString& qmPath,
                      const QList<std::pair<QString, QString>>& entries);

// A private documents folder and bundle folder for one test. The platform
// paths point into them for the test's life; the shared catalogue connection is
// closed before and after, and the user defaults are read from the new folder.
class ScratchEnvironment : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString documentsPath() const;
    QString bundlePath() const;
    QString documentsFile(const QString& name) const;
    QString bundleFile(const QString& name) const;
    // Writes a catalogue as the bundle copy.
    void writeBundleCatalogue(const QString& rows = {});

    QTemporaryDir scratch_;
};

// Points the configuration overlay folder (KIVO_CONFIG_DIR) at an empty
// folder of the test run unless the environment names one, so that neither
// the tests nor the programs they start read the machine's own overlay.
// Called by the test programs' main() before anything else.
void keepHostConfigurationOut();

// Captures the messages logged while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
    bool contains(const QString& text) const;
};

}  // namespace kivo::test
