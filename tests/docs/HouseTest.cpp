// The house rules of docs/design.md that the compiler does not check, read
// from the source tree: the floors (a folder includes only folders on lower
// floors) and the route table (every segue name is written once, in
// screenbase/Routes.h).
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString kSource = QStringLiteral(KIVO_SOURCE_DIR);

// The floors from the bottom; folders on one floor do not include each other.
const QHash<QString, int>& floors()
{
    static const QHash<QString, int> table = {
        {"util", 0},        {"platform/core", 1}, {"platform/ui", 2},   {"store", 3},
        {"sync", 4},        {"screenbase", 5},    {"palette", 5},       {"search", 6},
        {"presentation", 6}, {"wheel", 6},         {"styles", 6},        {"provision", 7},
        {"staff", 8},       {"home", 9},          {"shell", 10},        {"driver", 11},
        {"program", 12},
    };
    return table;
}

// The program's own folders; the tools, tests and benchmarks stand beside it.
const QStringList kOutsideTheProgram = {"tools", "tests", "bench", "resources", "packaging", "docs", "cmake", "scripts"};

// The floor folder of a path from the top of the tree ("shell/X.h" is
// "shell"); empty for a path in no floor.
QString folderOf(const QString& path)
{
    QString best;
    for (auto it = floors().cbegin(); it != floors().cend(); ++it) {
        if (path.startsWith(it.key() + QLatin1Char('/')) && it.key().size() > best.size()) {
            best = it.key();
        }
    }
    return best;
}

// Every C++ source of the program, as paths from the top of the tree.
QStringList programSources()
{
    QStringList sources;
    QDirIterator it(kSource, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(kSource).relativeFilePath(it.next());
        const QString top = path.section(QLatin1Char('/'), 0, 0);
        if (top.startsWith(QLatin1String("build")) || top.startsWith(QLatin1Char('.')) ||
            kOutsideTheProgram.contains(top)) {
            continue;
        }
        sources << path;
    }
    sources.sort();
    return sources;
}

QString read(const QString& path)
{
    QFile file(kSource + QLatin1Char('/') + path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

TEST(House, EveryFolderIncludesOnlyFoldersOnLowerFloors)
{
    const QStringList sources = programSources();
    ASSERT_FALSE(sources.isEmpty());
    static const QRegularExpression include(QStringLiteral(R"re(^#include "([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList outside;
    QStringList upwards;
    for (const QString& path : sources) {
        const QString folder = folderOf(path);
        if (folder.isEmpty()) {
            outside << path;
            continue;
        }
        for (auto match = include.globalMatch(read(path)); match.hasNext();) {
            const QString header = match.next().captured(1);
            const QString target = folderOf(header);
            if (!target.isEmpty() && target != folder && floors().value(target) >= floors().value(folder)) {
                upwards << path + QStringLiteral(" includes ") + header;
            }
        }
    }
    // A new folder takes its floor in the table above and in docs/design.md.
    EXPECT_TRUE(outside.isEmpty()) << "in no floor: " << outside.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(upwards.isEmpty()) << upwards.join(QLatin1Char('\n')).toStdString();
}

TEST(House, EverySegueNameIsWrittenOnceInTheRouteTable)
{
    static const QRegularExpression segueName(QStringLiteral(R"re("([A-Za-z0-9_]+_segue)")re"));
    const QString table = QStringLiteral("screenbase/Routes.h");
    QStringList elsewhere;
    QHash<QString, int> inTable;
    for (const QString& path : programSources()) {
        for (auto match = segueName.globalMatch(read(path)); match.hasNext();) {
            const QString name = match.next().captured(1);
            if (path == table) {
                ++inTable[name];
            } else {
                elsewhere << path + QStringLiteral(": ") + name;
            }
        }
    }
    EXPECT_TRUE(elsewhere.isEmpty()) << elsewhere.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(inTable.size(), 10);
    for (auto it = inTable.cbegin(); it != inTable.cend(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
}

}  // namespace
