// Printing through a real CUPS scheduler of the test's own: the default
// destination, a page that reaches the queue's output at print resolution
// under its job name, and queues that are stopped, refusing or holding jobs
// reported as not printed.
#include "platform/ui/PrintController.h"
#include "platform/ui/PrintQueue.h"
#include "tests/platform/ui/CupsServer.h"
#include "tests/platform/ui/PrintedPage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>

#include <cups/cups.h>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

class PrintToCups : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!cups_.isRunning()) {
            GTEST_SKIP() << cups_.failure().toStdString();
        }
        ASSERT_TRUE(cups_.addQueue("Alpha")) << cups_.failure().toStdString();
        ASSERT_TRUE(cups_.addQueue("Zeta")) << cups_.failure().toStdString();
    }

    // The size the printed page is drawn at: A4 at 300 pixels an inch.
    static QImage page()
    {
        QImage image(2480, 3508, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(300, 300, 900, 600, Qt::darkRed);
        return image;
    }

    QString output(const QString& queue) const { return cups_.outputFolder() + "/" + queue + ".pdf"; }

    // The jobs of a queue that are not finished.
    static int activeJobs(const QString& queue)
    {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(count, jobs);
        return count;
    }

    // The title the scheduler keeps for a job.
    static QString jobTitle(const QString& queue, int id)
    {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        QString title;
        for (int i = 0; i < count; ++i) {
            if (jobs[i].id == id) {
                title = QString::fromUtf8(jobs[i].title);
            }
        }
        cupsFreeJobs(count, jobs);
        return title;
    }

    test::CupsServer cups_;
};

TEST_F(PrintToCups, AnEmptyPrinterSettingUsesTheServersDefaultDestination)
{
    ASSERT_TRUE(cups_.run("lpadmin", {"-h", cups_.address(), "-d", "Zeta"})) << cups_.failure().toStdString();
    EXPECT_EQ(PrintQueue::defaultDestination(), "Zeta");
    EXPECT_EQ(PrintController::preferredPrinter(""), "Zeta") << "not the alphabetically first queue";
    EXPECT_EQ(PrintController::preferredPrinter(" Alpha "), "Alpha");
    EXPECT_EQ(PrintController::availablePrinters(), (QStringList{"Alpha", "Zeta"}));
}

TEST_F(PrintToCups, APrintedPageReachesThePrinterSharpAndUnderItsName)
{
    // 300 bytes of a two-byte character: cut to 255 bytes without splitting one.
    const QString name = "Kiosk 3 - " + QString(145, u'é');
    const PrintResult result = PrintController::print(page(), {"Zeta", 2, name});
    ASSERT_TRUE(result.printed) << result.description.toStdString();

    const QRegularExpression jobNumber("as job (\\d+)");
    const int job = jobNumber.match(result.description).captured(1).toInt();
    ASSERT_GT(job, 0) << result.description.toStdString();
    QElapsedTimer waited;
    waited.start();
    while (PrintQueue::jobState(job).status != PrintJobState::Status::Completed && waited.elapsed() < 30000) {
        QThread::msleep(100);
    }
    QFile printed(output("Zeta"));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << "the queue wrote nothing";
    // The generic PDF driver wraps the page in a printer-language header.
    EXPECT_TRUE(printed.read(1024).contains("%PDF-")) << PrintQueue::jobState(job).describe().toStdString();

    // The picture on paper has at least 200 pixels an inch.
    EXPECT_GE(test::pictureResolution(output("Zeta")), 200);

    const QString title = jobTitle("Zeta", job);
    EXPECT_EQ(title, PrintQueue::fitJobName(name));
    EXPECT_EQ(title.toUtf8().size(), 254) << "the last whole character within 255 bytes";
}

TEST_F(PrintToCups, AQueueThatWillNotPrintIsReportedAsNotPrinted)
{
    struct Case {
        const char* name;
        const char* tool;
        QStringList arguments;  // before the queue's name
        QStringList explained;  // in the log line
    } const cases[] = {
        {"stopped", "cupsdisable", {"-r", "paper jam"}, {"stopped", "paper jam"}},
        {"refusing", "cupsreject", {"-r", "out of toner"}, {"not accepting jobs", "out of toner"}},
        {"holding", "lpadmin", {"-o", "job-hold-until-default=indefinite", "-p"}, {"held"}},
    };
    for (const Case& c : cases) {
        const QString queue = QString::fromLatin1(c.name);
        ASSERT_TRUE(cups_.addQueue(queue)) << cups_.failure().toStdString();
        ASSERT_TRUE(cups_.run(c.tool, QStringList{"-h", cups_.address()} + c.arguments + QStringList{queue}))
            << cups_.failure().toStdString();
        const PrintResult result = PrintController::print(page(), {queue, 1, "Kiosk 3 - Ambre"});
        EXPECT_FALSE(result.printed) << c.name << ": " << result.description.toStdString();
        for (const QString& words : c.explained) {
            EXPECT_TRUE(result.description.contains(words)) << c.name << ": " << result.description.toStdString();
        }
        EXPECT_EQ(activeJobs(queue), 0) << c.name << ": no job waits to surprise someone later";
        EXPECT_FALSE(QFile::exists(output(queue))) << c.name;
    }
}

TEST(PrintJobName, IsCutOnACharacterBoundary)
{
    struct Case {
        const char* name;
        QString text;
        int bytes;
    } const cases[] = {
        {"short", "Kiosk - Ambre", 13},
        {"exactly 255", QString(255, u'a'), 255},
        {"two-byte at the edge", QString(254, u'a') + QChar(0xE9), 254},
        {"four-byte", QString(100, u'a') + QString::fromUtf8("\xF0\x9F\x8C\xB9").repeated(50), 252},
    };
    for (const Case& c : cases) {
        const QString cut = PrintQueue::fitJobName(c.text);
        EXPECT_EQ(cut.toUtf8().size(), c.bytes) << c.name;
        EXPECT_TRUE(c.text.startsWith(cut)) << c.name;
    }
}

}  // namespace
