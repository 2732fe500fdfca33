// The examples of README.md and docs/, run as written from the top of a built
// tree, so that they and the bundled catalogue cannot drift apart. Only blocks
// marked as examples run; every other block (a synopsis, the steps of setting
// up a real kiosk box as root, a template with a path to fill in) is never run.
//
// - A block fenced as ```sh example is a script: it runs with bash (-e, -u,
//   pipefail) and must end with status 0. Jobs it starts in the background
//   are stopped when it ends. `make` lines are the project's own entry points
//   and are not run, except `make tour`, which runs the tour it stands for.
// - A block fenced as ```console example is a transcript: each "$ " line is a
//   command, run in one shell for the whole block, and the lines below it are
//   what it prints. In an expected line "..." stands for any text; a line
//   that is only "..." stands for any number of lines.
//
// The examples run in a scratch folder that holds only build/default/bin (the
// built programs); they must leave every file they make under build/. The
// built programs are on PATH, there is no display, and HOME is scratch too.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Block {
    QString file;
    int line = 0;  // of the opening fence
    QString kind;  // "sh" or "console", from "```sh example" or "```console example"
    QStringList lines;
};

QList<Block> blocksOf(const QString& path, const QString& shown)
{
    QList<Block> blocks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return blocks;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    std::optional<Block> open;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(QLatin1String("```"))) {
            if (open) {
                const QStringList info = open->kind.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (info.size() == 2 && info.at(1) == QLatin1String("example") &&
                    (info.at(0) == QLatin1String("sh") || info.at(0) == QLatin1String("console"))) {
                    open->kind = info.at(0);
                    blocks.append(*open);
                }
                open.reset();
            } else {
                open = Block{shown, i + 1, line.mid(3).trimmed(), {}};
            }
        } else if (open) {
            open->lines.append(line);
        }
    }
    return blocks;
}

QString preamble()
{
    return QStringLiteral(
        "set -euo pipefail\n"
        "trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true' EXIT\n"
        "make() { if [ \"$*\" = tour ]; then build/default/bin/kivo --tour build/tour >/dev/null;"
        " else echo \"make $*: not run by the examples test\" >&2; fi; }\n");
}

// "..." in an expected line matches any text; a line of only "..." any lines.
QRegularExpression expectation(const QStringList& expected)
{
    QString pattern;
    for (const QString& line : expected) {
        if (line.trimmed() == QLatin1String("...")) {
            pattern += QStringLiteral("(?:[^\\n]*\\n)*?");
            continue;
        }
        QStringList parts = line.split(QStringLiteral("..."));
        for (QString& part : parts) {
            part = QRegularExpression::escape(part);
        }
        pattern += parts.join(QStringLiteral("[^\\n]*")) + QStringLiteral("\\n");
    }
    return QRegularExpression(QStringLiteral("\\A") + pattern + QStringLiteral("\\z"));
}

class DocExamples : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.isValid());
        ASSERT_TRUE(QDir(scratch_.path()).mkpath(QStringLiteral("build/default")));
        ASSERT_TRUE(QDir(scratch_.path()).mkpath(QStringLiteral("home")));
        ASSERT_TRUE(QFile::link(QStringLiteral(KIVO_BIN_DIR), scratch_.filePath(QStringLiteral("build/default/bin"))));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KIVO_DATA_DIR", "KIVO_BUNDLE_DIR"}) {
            env.remove(QString::fromLatin1(name));
        }
        env.insert(QStringLiteral("HOME"), scratch_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("PATH"), QStringLiteral(KIVO_BIN_DIR ":") + env.value(QStringLiteral("PATH")));
        return env;
    }

    // Runs `script` with bash in the scratch top; its status, and what it
    // printed (standard output only, or both).
    int runScript(const QString& script, QByteArray& out, QByteArray& err)
    {
        QProcess bash;
        bash.setProcessEnvironment(environment());
        bash.setWorkingDirectory(scratch_.path());
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), preamble() + script});
        EXPECT_TRUE(bash.waitForStarted(5000));
        bash.closeWriteChannel();
        if (!bash.waitForFinished(180000)) {
            bash.kill();
            bash.waitForFinished(5000);
            ADD_FAILURE() << "the example did not end in three minutes";
        }
        out = bash.readAllStandardOutput();
        err = bash.readAllStandardError();
        return bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
    }

    void runScriptBlock(const Block& block)
    {
        QByteArray out;
        QByteArray err;
        const int status = runScript(block.lines.join(QLatin1Char('\n')), out, err);
        EXPECT_EQ(status, 0) << err.toStdString() << out.right(2000).toStdString();
    }

    void runTranscript(const Block& block)
    {
        // Each command is announced on standard output by a marker line, so
        // the output splits into what each command printed.
        const QString marker = QStringLiteral("@@example-command@@");
        QString script;
        QList<QStringList> expected;
        QStringList commands;
        for (const QString& line : block.lines) {
            if (line.startsWith(QLatin1String("$ "))) {
                commands.append(line.mid(2));
                expected.append(QStringList());
                script += QStringLiteral("echo %1\n%2\n").arg(marker, line.mid(2));
            } else if (!expected.isEmpty() && !line.isEmpty()) {
                expected.last().append(line);
            }
        }
        QByteArray out;
        QByteArray err;
        ASSERT_EQ(runScript(script, out, err), 0) << err.toStdString();
        QStringList printed = QString::fromUtf8(out).split(marker + QLatin1Char('\n'));
        printed.removeFirst();
        ASSERT_EQ(printed.size(), commands.size());
        for (int i = 0; i < commands.size(); ++i) {
            SCOPED_TRACE(commands.at(i).toStdString());
            const QRegularExpression wanted = expectation(expected.at(i));
            EXPECT_TRUE(wanted.match(printed.at(i)).hasMatch()) << printed.at(i).left(3000).toStdString();
        }
    }

    QTemporaryDir scratch_;
};

TEST_F(DocExamples, EveryShellAndConsoleExampleWorksAsWrittenAndLeavesItsFilesUnderBuild)
{
    const QDir source(QStringLiteral(KIVO_SOURCE_DIR));
    QStringList files{QStringLiteral("README.md")};
    for (const QString& name : QDir(source.filePath(QStringLiteral("docs"))).entryList({QStringLiteral("*.md")})) {
        files.append(QStringLiteral("docs/") + name);
    }
    int sh = 0;
    int console = 0;
    for (const QString& file : files) {
        for (const Block& block : blocksOf(source.filePath(file), file)) {
            SCOPED_TRACE(QStringLiteral("%1:%2").arg(block.file).arg(block.line).toStdString());
            if (block.kind == QLatin1String("sh")) {
                ++sh;
                runScriptBlock(block);
            } else {
                ++console;
                runTranscript(block);
            }
        }
    }
    // The examples the documents have today; a document that lost its
    // fences would otherwise pass unseen.
    EXPECT_GE(sh, 5);
    EXPECT_GE(console, 2);
    QStringList left = QDir(scratch_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeAll(QStringLiteral("build"));
    left.removeAll(QStringLiteral("home"));
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

TEST(DocExampleBlocks, OnlyBlocksMarkedAsExamplesAreRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("doc.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("```sh\nsystemctl enable --now kivo.service\n```\n"
               "```sh example\necho one\n```\n"
               "```console\n$ rm -rf /var/lib/kivo\n```\n"
               "```\nkivo --set-token\n```\n"
               "```console example\n$ echo two\ntwo\n```\n");
    file.close();
    const QList<Block> blocks = blocksOf(file.fileName(), QStringLiteral("doc.md"));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks.at(0).kind, QStringLiteral("sh"));
    EXPECT_EQ(blocks.at(0).lines, QStringList{QStringLiteral("echo one")});
    EXPECT_EQ(blocks.at(1).kind, QStringLiteral("console"));
    EXPECT_EQ(blocks.at(1).line, 13);
}

TEST(DocExampleMatching, DotsStandForTextAndWholeLines)
{
    struct Case {
        const char* name;
        QStringList expected;
        QString printed;
        bool matches;
    };
    const Case cases[] = {
        {"exact", {"null"}, "null\n", true},
        {"dots inside a line", {"{\"a\":1,...,\"z\":2}"}, "{\"a\":1,\"b\":5,\"z\":2}\n", true},
        {"dots do not cross lines", {"{\"a\":1,...}"}, "{\"a\":1\n}\n", false},
        {"a line of dots takes any lines", {"first", "..."}, "first\nsecond\nthird\n", true},
        {"a missing line", {"first", "second"}, "first\n", false},
        {"nothing printed for nothing expected", {}, "", true},
        {"something printed for nothing expected", {}, "surprise\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expectation(c.expected).match(c.printed).hasMatch(), c.matches);
    }
}

}  // namespace
