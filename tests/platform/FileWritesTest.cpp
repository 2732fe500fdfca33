#include "platform/core/AnalyticsTracker.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Documents.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// Sets the process umask for its life.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileWritesTest : public ScratchEnvironment {
protected:
    QStringList temporaryFiles() const
    {
        return QDir(documentsPath()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden);
    }
};

}  // namespace

TEST_F(FileWritesTest, TheAtomicWriterPublishesOnlyWholeFiles)
{
    const QString target = documentsFile(QStringLiteral("target.txt"));
    ASSERT_TRUE(AtomicFile::write(target, "old").isNull());
    ASSERT_TRUE(QDir(documentsPath()).mkpath(QStringLiteral("folder")));

    struct Case {
        const char* name;
        QString path;
        qint64 sizeLimit;  // 0: none
        const char* reason;
    };
    const Case cases[] = {
        {"a write that fails part-way, as on a full disk", target, 4096, "could not write target.txt (write): File too large"},
        {"a folder in the file's place", documentsFile(QStringLiteral("folder")), 0, "could not write folder (rename)"},
        {"a folder that does not exist", documentsFile(QStringLiteral("gone/target.txt")), 0, "could not write target.txt (create)"},
    };
    const QByteArray content(20000, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit > 0) {
                limit.emplace(c.sizeLimit);
            }
            reason = AtomicFile::write(c.path, content);
        }
        EXPECT_TRUE(reason.startsWith(QLatin1String(c.reason))) << reason.toStdString();
        EXPECT_EQ(contentOf(target), QByteArray("old"));
        EXPECT_TRUE(QFileInfo(documentsFile(QStringLiteral("folder"))).isDir());
        EXPECT_EQ(temporaryFiles(), QStringList());
    }

    // A writer dropped before commit() leaves nothing behind either.
    {
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.write(content));
        EXPECT_EQ(temporaryFiles().size(), 1);
    }
    EXPECT_EQ(temporaryFiles(), QStringList());
    EXPECT_EQ(contentOf(target), QByteArray("old"));

    EXPECT_TRUE(AtomicFile::write(target, content).isNull());
    EXPECT_EQ(contentOf(target), content);
}

TEST_F(FileWritesTest, FilesGetTheirAccessWhateverTheUmask)
{
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077), mode_t(0277)}) {
        SCOPED_TRACE(mask);
        Umask umask(mask);
        const QString owner = documentsFile(QStringLiteral("owner-%1").arg(mask));
        const QString shared = documentsFile(QStringLiteral("shared-%1").arg(mask));
        ASSERT_TRUE(AtomicFile::write(owner, "x", FileAccess::OwnerOnly).isNull());
        ASSERT_TRUE(AtomicFile::write(shared, "x", FileAccess::Shared).isNull());
        EXPECT_EQ(modeOf(owner), mode_t(0600));
        EXPECT_EQ(modeOf(shared), mode_t(0644));

        // The documents folder, made afresh, is its owner's alone.
        const QString folder = scratch_.filePath(QStringLiteral("fresh-%1/documents").arg(mask));
        Documents::setPath(folder);
        EXPECT_EQ(Documents::path(), folder);
        EXPECT_EQ(modeOf(folder), mode_t(0700));
        Documents::setPath(documentsPath());

        const QString analytics = documentsFile(QStringLiteral("analytics-%1.jsonl").arg(mask));
        JsonLinesAnalyticsTracker(QStringLiteral("UA-1"), analytics).sendScreenView(QStringLiteral("Home"));
        EXPECT_EQ(modeOf(analytics), mode_t(0600));
    }
}

TEST_F(FileWritesTest, SettingsThatCannotBeWrittenKeepTheLastWholeFile)
{
    UserDefaults& defaults = UserDefaults::standard();
    ASSERT_TRUE(defaults.setObject(QStringLiteral("kivo_token"), QStringLiteral("old-token")));
    const QString file = documentsFile(QStringLiteral("preferences.plist"));
    const QByteArray before = contentOf(file);
    ASSERT_LT(before.size(), 4096);

    LogCapture log;
    {
        FileSizeLimit limit(before.size() + 16);
        EXPECT_FALSE(defaults.setObject(QStringLiteral("kivo_token"), QString(4000, QLatin1Char('t'))));
        EXPECT_FALSE(defaults.synchronize());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("could not write the settings: could not write preferences.plist (write)")));
    EXPECT_EQ(contentOf(file), before);
    EXPECT_EQ(temporaryFiles(), QStringList());
    defaults.reload();
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("kivo_token")), QStringLiteral("old-token"));
    EXPECT_FALSE(defaults.wasRecoveredFromUnreadableFile());
}

// Each write publishes a new file (a new inode); storing again what is stored
// leaves the file alone, a change or a missing file writes it.
TEST_F(FileWritesTest, SettingsAreWrittenOnlyWhenTheyChange)
{
    const QString file = documentsFile(QStringLiteral("preferences.plist"));
    const auto inode = [&file] {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    UserDefaults& defaults = UserDefaults::standard();
    ASSERT_TRUE(defaults.synchronize());
    ASSERT_NE(inode(), ino_t(0)) << "a first synchronize makes the file";
    ASSERT_TRUE(defaults.setObject(QStringLiteral("db_update"), QStringLiteral("Done")));
    const ino_t written = inode();

    EXPECT_TRUE(defaults.setObject(QStringLiteral("db_update"), QStringLiteral("Done")));
    EXPECT_TRUE(defaults.removeObject(QStringLiteral("never_set")));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(inode(), written);

    EXPECT_TRUE(defaults.setObject(QStringLiteral("db_update"), QStringLiteral("Again")));
    EXPECT_NE(inode(), written);
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(defaults.synchronize());
    defaults.reload();
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("db_update")), QStringLiteral("Again"));
}

TEST_F(FileWritesTest, AnUnreadableSettingsFileIsMovedAsideNotOverwritten)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"cut off part-way", PropertyList::toXml(QVariantMap{{QStringLiteral("kivo_token"), QStringLiteral("t")}}).left(60)},
        {"zero bytes", QByteArray()},
        {"a list instead of a dictionary", PropertyList::toXml(QVariantList{1, 2})},
    };
    const QString file = documentsFile(QStringLiteral("preferences.plist"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(documentsPath()).removeRecursively();
        QDir().mkpath(documentsPath());
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.content);
        }
        LogCapture log;
        UserDefaults& defaults = UserDefaults::standard();
        defaults.reload();
        EXPECT_TRUE(defaults.wasRecoveredFromUnreadableFile());
        EXPECT_FALSE(defaults.hasKey(QStringLiteral("kivo_token")));
        EXPECT_TRUE(log.contains(QStringLiteral("cannot be read; moved aside as preferences.plist.unreadable")));
        EXPECT_EQ(contentOf(file + QStringLiteral(".unreadable")), c.content);

        // The next change writes a new, whole file and leaves the old one aside.
        ASSERT_TRUE(defaults.setObject(QStringLiteral("AppleLanguages"), QStringList{QStringLiteral("fr")}));
        EXPECT_TRUE(PropertyList::readFile(file).has_value());
        EXPECT_EQ(contentOf(file + QStringLiteral(".unreadable")), c.content);
    }
}

TEST_F(FileWritesTest, AnalyticsRotateAtTheirBoundAndNeverEndInHalfALine)
{
    const QString path = documentsFile(QStringLiteral("analytics.jsonl"));
    JsonLinesAnalyticsTracker tracker(QStringLiteral("UA-1"), path, {600, 2});
    for (int i = 0; i < 40; ++i) {
        tracker.sendScreenView(QStringLiteral("Screen %1").arg(i));
    }
    const QStringList kept = QDir(documentsPath()).entryList({QStringLiteral("analytics.jsonl*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(kept, (QStringList{"analytics.jsonl", "analytics.jsonl.1", "analytics.jsonl.2"}));
    for (const QString& name : kept) {
        const QByteArray content = contentOf(documentsFile(name));
        EXPECT_LE(content.size(), 600) << name.toStdString();
        EXPECT_TRUE(content.endsWith('\n'));
        for (const QByteArray& line : content.trimmed().split('\n')) {
            EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
        }
    }
    // The newest hit is in the current file.
    EXPECT_TRUE(contentOf(path).contains("Screen 39"));

    // A hit that does not fit is cut off again, and a run of failures is
    // logged once.
    const qint64 size = QFileInfo(path).size();
    LogCapture log;
    {
        FileSizeLimit limit(size + 10);
        tracker.sendScreenView(QStringLiteral("lost 1"));
        tracker.sendScreenView(QStringLiteral("lost 2"));
    }
    EXPECT_EQ(QFileInfo(path).size(), size);
    int warnings = 0;
    for (const QString& message : log.messages()) {
        warnings += message.contains(QStringLiteral("could not append an analytics hit")) ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
    tracker.sendScreenView(QStringLiteral("kept"));
    EXPECT_TRUE(contentOf(path).endsWith("\n"));
    EXPECT_TRUE(contentOf(path).contains("kept"));
}
