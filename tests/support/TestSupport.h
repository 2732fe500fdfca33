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
