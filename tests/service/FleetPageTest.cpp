// The fleet page as the retailer's IT sees it: kivo-service loaded by
// kivo-fleet-sim, the page rendered by Debian's headless Chromium.

#include "tests/sync/SyncTestSupport.h"
#include "tools/service/FleetPage.h"
#include "tools/service/ReferenceService.h"

#include <httplib.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace kivo::test {
namespace {

// Checks the fleet page in two ways. The first test starts a real service, lets simulated kiosks
// sync with it one after another, and reads the page back as Chromium's DOM dump and screenshots.
// The second hands invented kiosk records straight to the renderer with a fixed clock, so it needs
// neither service nor browser. In the first, the order of the syncs decides the expected order of
// the rows, and the record counts passed to the simulator add up to the expected totals. The
// operator token below serves as file content, request header and URL password.
const QString kOperatorToken = QStringLiteral("operator-secret-7");

class FleetPageTest : public SyncEnvironment {
protected:
    // The base set-up runs first. Skipping here keeps the test body from running, so only tests on
    // this fixture depend on the browser; the render test below uses plain TEST and runs without
    // it.
    void SetUp() override
    {
        SyncEnvironment::SetUp();
        chromium_ = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium_.isEmpty()) {
            GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
        }
    }

    // The file is closed when `file` goes out of scope, so its content is on disk before the
    // caller passes the path to another process. An existing file of that name is overwritten.
    QString writeFile(const QString& name, const QByteArray& text)
    {
        const QString path = scratch_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // One simulated kiosk's morning sync with `token`.
    void simulateKiosk(const ServiceProcess& service, const QByteArray& token, int records, const char* behind)
    {
        QProcess sim;
        // The token file is named after the token, so kiosks do not overwrite each other's. One
        // kiosk and no resends mean that each call adds exactly one upload to the page's totals.
        sim.start(QStringLiteral(KIVO_FLEET_SIM_PROGRAM),
                  {"--service", service.url(), "--token-file", writeFile(QString::fromLatin1(token), token + '\n'),
                   "--kiosks", "1", "--records", QString::number(records), "--resends", "0", "--behind", behind});
        ASSERT_TRUE(sim.waitForFinished(60000));
        EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    }

    // Runs headless Chromium on `url` with `arguments` in a profile of its
    // own; its standard output.
    QByteArray chromium(const QString& url, const QStringList& arguments)
    {
        // Declared before the process, so it is destroyed after it: a browser still running is
        // killed before its profile directory is removed.
        QTemporaryDir profile;
        QStringList all{"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                        "--disable-background-networking", "--disable-component-update", "--disable-sync",
                        "--user-data-dir=" + profile.path()};
        if (geteuid() == 0) {
            all << "--no-sandbox";  // Chromium's sandbox refuses to run as root
        }
        QProcess browser;
        browser.start(chromium_, all + arguments + QStringList{url});
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(browser.waitForFinished(90000)) << "chromium did not finish";
        EXPECT_EQ(browser.exitCode(), 0) << browser.readAllStandardError().toStdString();
        return browser.readAllStandardOutput();
    }

    QString chromium_;
};

TEST_F(FleetPageTest, ChromiumShowsTheFleetSilentLongestFirstWithItsTotals)
{
    // Later lines refer to the kiosks by their index here: 0 is a, 3 is d.
    const QByteArray tokens[] = {"kiosk-a", "kiosk-b", "kiosk-c", "kiosk-d"};
    ServiceProcess service({"--token-file", writeFile("tokens.txt", "kiosk-a\nkiosk-b\nkiosk-c\nkiosk-d\n"),
                            "--operator-token-file", writeFile("operators.txt", kOperatorToken.toUtf8() + '\n'),
                            "--store", scratch_.filePath("store.sqlite"), "--catalogue",
                            writeServedCatalogue(QStringLiteral("served"), 2000)});
    ASSERT_TRUE(service.isListening());

    // Kiosk c syncs first with yesterday's catalogue, then b, then a; d only
    // reports, last, under a name meant to break the page.
    simulateKiosk(service, tokens[2], 10, "1");
    simulateKiosk(service, tokens[1], 20, "0");
    simulateKiosk(service, tokens[0], 30, "0");
    httplib::Client client(service.url().toStdString());
    // Decoded, the version is `2.0<i>` and the name is a script that would empty the page,
    // followed by a bold `Nice & "Co"`. The totals below count this kiosk as current, and as it
    // never uploads it adds nothing to uploads or records.
    const auto reported = client.Get(
        "/api/DeviceServices/CatalogueInfo?from_ms=2000000&version=2.0%3Ci%3E"
        "&name=%3Cscript%3Edocument.body.innerHTML%3D%27%27%3C%2Fscript%3E%3Cb%3ENice%20%26%20%22Co%22%3C%2Fb%3E",
        httplib::Headers{{"Token", "kiosk-d"}});
    // The result is empty when no answer came, so it is tested before its status is read.
    ASSERT_TRUE(reported && reported->status == 200);

    // Only an operator token opens the page; a kiosk's token does not.
    const std::pair<std::string, int> tries[] = {{"kiosk-a", 401}, {"", 401}, {kOperatorToken.toStdString(), 200}};
    for (const auto& [token, status] : tries) {
        const auto answer = client.Get("/fleet", httplib::Headers{{"Token", token}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, status) << token;
    }
    // httplib unpacks the body but leaves the header in place, so both the compression and the
    // content can be checked on one answer.
    const auto compressed = client.Get("/fleet", httplib::Headers{{"Token", kOperatorToken.toStdString()},
                                                                  {"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(compressed);
    EXPECT_EQ(compressed->get_header_value("Content-Encoding"), "gzip");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(compressed->body.rfind("<!DOCTYPE html>", 0), 0u);  // as the client decoded it

    const QString url = QStringLiteral("http://operator:%1@%2/fleet").arg(kOperatorToken, service.url().mid(7));
    // The dump is the document after loading, written out again as HTML, so a script that had run
    // would have left its mark in it.
    const QString dom = QString::fromUtf8(chromium(url, {"--dump-dom"}));
    ASSERT_TRUE(dom.contains(QStringLiteral("<h1>Kiosk fleet</h1>"))) << dom.toStdString();

    // The rows by token fingerprint, in the page's order.
    QStringList order;
    static const QRegularExpression fingerprint(QStringLiteral("<td data-label=\"Token\" class=\"fingerprint\">([0-9a-f]{16})</td>"));
    for (auto match = fingerprint.globalMatch(dom); match.hasNext();) {
        order << match.next().captured(1);
    }
    QStringList expected;
    // The order of last contact, oldest first: c, b and a synced in turn and d reported last.
    for (int i : {2, 1, 0, 3}) {
        expected << service::ReferenceService::tokenFingerprint(QString::fromLatin1(tokens[i]));
    }
    EXPECT_EQ(order, expected);

    auto totalOf = [&dom](const char* id) {
        const QRegularExpression total(QStringLiteral("<dd id=\"%1\">(\\d+)</dd>").arg(QLatin1String(id)));
        return total.match(dom).captured(1).toInt();
    };
    // Kiosks a, b and d are current and c is behind. The three simulated kiosks uploaded once
    // each, with 10 + 20 + 30 = 60 records.
    EXPECT_EQ(totalOf("total-kiosks"), 4);
    EXPECT_EQ(totalOf("total-current"), 3);
    EXPECT_EQ(totalOf("total-behind"), 1);
    EXPECT_EQ(totalOf("total-silent"), 0);
    EXPECT_EQ(totalOf("total-uploads"), 3);
    EXPECT_EQ(totalOf("total-records"), 60);
    // Each simulator run has a single kiosk, numbered 0, so the same name stands in the rows of a,
    // b and c.
    EXPECT_EQ(dom.count(QStringLiteral("fleet-sim kiosk 0")), 3);
    EXPECT_EQ(dom.count(QStringLiteral(">behind</span>")), 1);

    // The kiosk's own text is shown as text: no script ran, no element came of it.
    EXPECT_TRUE(dom.contains(QStringLiteral(
        "&lt;script&gt;document.body.innerHTML=''&lt;/script&gt;&lt;b&gt;Nice &amp; \"Co\"&lt;/b&gt;")))
        << dom.toStdString();
    EXPECT_TRUE(dom.contains(QStringLiteral("2.0&lt;i&gt;")));
    // Escaped text appears in the dump as `&lt;script`, so a literal `<script` could only come
    // from a real element. The page must therefore have no script of its own either.
    EXPECT_FALSE(dom.contains(QStringLiteral("<script")));
    EXPECT_FALSE(dom.contains(QStringLiteral("<b>")));

    // Desktop and phone widths render.
    for (const QSize size : {QSize(1280, 900), QSize(390, 844)}) {
        const QString shot = scratch_.filePath(QStringLiteral("fleet-%1.png").arg(size.width()));
        // Without scrollbars the picture has exactly the window's size. A screenshot that was not
        // written loads as a null image of size 0 by 0 and fails the comparison.
        chromium(url, {"--screenshot=" + shot, QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
                       "--hide-scrollbars"});
        EXPECT_EQ(QImage(shot).size(), size) << shot.toStdString();
    }
    // Checked last, after the token has reached the service both as a header and in the browser's
    // requests.
    EXPECT_FALSE(service.errorOutput().contains(kOperatorToken));
}

TEST(FleetPageRenderTest, TheLaterOfReportAndUploadOrdersTheKiosksAndADayWithoutEitherIsSilence)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-21T12:00:00.000Z"), Qt::ISODateWithMs);
    // A negative age means that the event never happened: the time stays null, and without an
    // upload the upload count is 0.
    auto kiosk = [&](const char* fingerprint, qint64 reportAgo, qint64 uploadAgo, std::optional<qint64> catalogueMs) {
        service::KioskStatus status;
        status.tokenFingerprint = QString::fromLatin1(fingerprint);
        status.lastReport = reportAgo < 0 ? QDateTime() : now.addSecs(-reportAgo);
        status.lastUpload = uploadAgo < 0 ? QDateTime() : now.addSecs(-uploadAgo);
        status.uploads = uploadAgo < 0 ? 0 : 1;
        status.catalogueMs = catalogueMs;
        return status;
    };
    const qint64 day = 86400;
    // The latest contacts lie 10 seconds, 2 days, 86340 seconds and 5 days back, which gives the
    // order 4, 2, 3, 1. Only 4 and 2 exceed a day. The third reported 86460 seconds ago, so its
    // upload alone keeps it from being silent.
    const std::string page = service::FleetPage::render(
        {kiosk("aaaa000000000001", 10, 3 * day, 5000),     // reported just now, uploaded long ago
         kiosk("aaaa000000000002", 2 * day, -1, 4000),     // silent two days, a day behind
         kiosk("aaaa000000000003", day + 60, day - 60, std::nullopt),  // its upload is under a day old
         kiosk("aaaa000000000004", -1, 5 * day, 5000)},    // never reported, uploaded five days ago
        5000, now);
    const QString html = QString::fromStdString(page);
    QStringList order;
    static const QRegularExpression fingerprint(QStringLiteral("class=\"fingerprint\">(\\w+)<"));
    for (auto match = fingerprint.globalMatch(html); match.hasNext();) {
        // The fingerprints differ only in their last digit, which is enough to name the row.
        order << match.next().captured(1).right(1);
    }
    EXPECT_EQ(order, (QStringList{"4", "2", "3", "1"}));
    EXPECT_TRUE(html.contains(QStringLiteral("<dd id=\"total-silent\">2</dd>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<dd id=\"total-behind\">1</dd>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<dd id=\"total-current\">2</dd>")));  // the unknown catalogue is neither
    // This row is the fourth kiosk and the next check's the second: silence and catalogue state
    // are marked independently of each other.
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"current silent\">")), 1);
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"behind silent\">")), 1);
}

}  // namespace
}  // namespace kivo::test
