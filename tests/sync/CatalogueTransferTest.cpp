/*
 * Downloads a catalogue from a running service and checks compression, resuming after a cut and
 * range requests. The fixture writes one large catalogue for the service to serve, installs
 * another with an older date, and gives the same token to both sides. Requests built by hand show
 * what travels on the wire, while downloadCatalogue() takes the kiosk's own path and is judged by
 * the file it installs. A service must be listening before its address goes into the
 * configuration, because the address is read from there for each request.
 */
#include "platform/core/Documents.h"
#include "platform/core/Configuration.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueService.h"
#include "sync/CatalogueUpdate.h"
#include "tests/sync/SyncTestSupport.h"

#include <QFile>


namespace kivo::test {
namespace {

const QString kToken = QStringLiteral("kiosk-transfer-1");

// Header names are compared without regard to case, as HTTP requires. The first match wins, and a
// missing header gives an empty array, which equals the empty coding expected for an uncompressed
// answer.
QByteArray headerOf(const HttpResponse& response, const QByteArray& name)
{
    for (const auto& [key, value] : response.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

class CatalogueTransferTest : public SyncEnvironment {
protected:
    void SetUp() override
    {
        SyncEnvironment::SetUp();
        // A few thousand rows of catalogue-like text, so the file spans many
        // pages and compresses as a real catalogue does.
        served_ = scratch_.filePath(QStringLiteral("served.sqlite"));
        // The recursive query counts from 1 to 4000, one row each. The brand repeats every 97
        // rows, while the number in the text varies: row 1 gets 7919 and row 2 gets 15838 - 10007
        // = 5831. The update date 2000 is later than the installed 1000.
        writeCatalogue(served_, QStringLiteral(
                                    "INSERT INTO data_update VALUES (1, 2000);"
                                    "INSERT INTO client_profile VALUES (1, 'served', '2017-03-09');"
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                                    " INSERT INTO fragrance (id, name, brand_name, salesbites)"
                                    " SELECT i, 'Fragrance ' || i, 'Maison ' || (i % 97),"
                                    " 'A fresh accord of bergamot and cedar, number ' || (i * 7919 % 10007) FROM n;"));
        installCatalogue(QStringLiteral("installed"), 1000);
        storeToken(kToken);
    }

    QStringList serviceArguments() const
    {
        // The token must equal the one SetUp stores, or the service and the requests would
        // disagree. Tests append fault options to this list.
        return {"--catalogue", served_, "--token", kToken, "--store", scratch_.filePath("store.sqlite")};
    }

    QString served_;
};

TEST_F(CatalogueTransferTest, TheCatalogueTravelsCompressedAndArrivesByteForByte)
{
    ServiceProcess service(serviceArguments());
    ASSERT_TRUE(service.isListening());
    configure(service.url());
    const QByteArray file = readWhole(served_);
    struct Case {
        const char* name;
        QByteArray accept;
        QByteArray coding;
        QByteArray magic;
    };
    // The opening bytes show the coding of the body itself, so a header that merely claims one is
    // not enough. A weight of q=0 refuses a coding, and without an offer the body must begin as
    // the file does.
    const Case cases[] = {
        {"zstd first", "gzip, zstd", "zstd", QByteArray::fromHex("28b52ffd")},
        {"gzip alone", "gzip", "gzip", QByteArray::fromHex("1f8b")},
        {"zstd refused", "zstd;q=0, gzip", "gzip", QByteArray::fromHex("1f8b")},
        {"nothing offered", "", "", file.left(16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.url = CatalogueService(Configuration::load()).urlForPath(CatalogueService::kDownloadSqlitePath);
        CatalogueService::authorise(request);
        // For an empty entry the header is left out altogether, which is not the same as sending
        // it empty.
        if (!c.accept.isEmpty()) {
            request.headers.append({"Accept-Encoding", c.accept});
        }
        const std::optional<HttpResponse> raw = fetch(request);
        ASSERT_TRUE(raw && raw->status == 200);
        EXPECT_EQ(headerOf(*raw, "Content-Encoding"), c.coding);
        EXPECT_TRUE(raw->body.startsWith(c.magic));
        if (!c.coding.isEmpty()) {
            // Compressed, the body must stay under two fifths of the file: a file of 1,000,000
            // bytes has to travel in fewer than 400,000.
            EXPECT_LT(raw->body.size(), file.size() * 2 / 5);
        }
    }
    // The kiosk's own download offers both and installs what was served, byte for byte.
    ASSERT_FALSE(downloadCatalogue().has_value());
    EXPECT_EQ(readWhole(DatabaseHelper::databasePath()), file);
    EXPECT_TRUE(service.errorOutput().contains(QStringLiteral("GET /api/DeviceServices/DownloadSqlite 200")));
}

TEST_F(CatalogueTransferTest, ADownloadCutPartWayResumesWhereItStopped)
{
    const QByteArray file = readWhole(served_);
    // The cuts fall near the start, in the middle and just before the end, each with a service of
    // its own so that the fault happens afresh.
    for (const char* percent : {"10", "50", "99"}) {
        SCOPED_TRACE(percent);
        ServiceProcess service(serviceArguments() + QStringList{"--fault", "cut", "--cut-at", percent});
        ASSERT_TRUE(service.isListening());
        configure(service.url());
        // A capture for each round keeps the attempts logged for one cut from counting for the
        // next.
        LogCapture log;

        ASSERT_FALSE(downloadCatalogue().has_value());

        EXPECT_EQ(readWhole(DatabaseHelper::databasePath()), file);
        // Exactly one resume is expected: the first attempt appears in the log and a second does
        // not. The 206 in the service's output shows that a part was sent, not the whole file
        // again.
        EXPECT_TRUE(log.contains(QStringLiteral("asking for the rest (attempt 1)")));
        EXPECT_FALSE(log.contains(QStringLiteral("attempt 2")));
        EXPECT_TRUE(service.errorOutput().contains(QStringLiteral("GET /api/DeviceServices/DownloadSqlite 206")));
        // Reading the name out of the installed file shows that the joined parts open as a
        // database.
        EXPECT_EQ(installedCatalogueName(), QStringLiteral("served"));
    }
}

TEST_F(CatalogueTransferTest, ARangeIsServedOnlyWhileTheValidatorHolds)
{
    ServiceProcess service(serviceArguments());
    ASSERT_TRUE(service.isListening());
    configure(service.url());
    const QByteArray file = readWhole(served_);
    auto get = [&](const QList<QPair<QByteArray, QByteArray>>& headers) {
        HttpRequest request;
        request.url = CatalogueService(Configuration::load()).urlForPath(CatalogueService::kDownloadSqlitePath);
        CatalogueService::authorise(request);
        request.headers += headers;
        // A missing response becomes a default one, so callers can read its fields without testing
        // for it.
        return fetch(request).value_or(HttpResponse());
    };
    const HttpResponse whole = get({});
    const QByteArray etag = headerOf(whole, "ETag");
    const QByteArray date = headerOf(whole, "Last-Modified");
    // An empty validator would make the loop below leave out If-Range, and the cases meant to test
    // it would quietly become the case without one.
    ASSERT_FALSE(etag.isEmpty());
    ASSERT_FALSE(date.isEmpty());
    struct Case {
        const char* name;
        QByteArray range;
        QByteArray ifRange;
        int status;
        QByteArray body;
    };
    // Offsets count from 0 and the end of a range is included, so bytes=10-19 is ten bytes,
    // mid(10, 10). The last byte of a file of n bytes is at n - 1, which makes n the first start
    // that cannot be served and gives 416. A validator that no longer matches is no error: the
    // range is ignored and the whole file comes with 200.
    const Case cases[] = {
        {"the rest, no validator", "bytes=1000-", "", 206, file.mid(1000)},
        {"the rest while the ETag holds", "bytes=1000-", etag, 206, file.mid(1000)},
        {"the rest while the date holds", "bytes=1000-", date, 206, file.mid(1000)},
        {"a closed range", "bytes=10-19", etag, 206, file.mid(10, 10)},
        {"another ETag: the whole file", "bytes=1000-", "\"0-0\"", 200, file},
        {"another date: the whole file", "bytes=1000-", "Mon, 01 Jan 2001 00:00:00 GMT", 200, file},
        {"several ranges: the whole file", "bytes=0-1,5-6", "", 200, file},
        {"past the end", "bytes=" + QByteArray::number(file.size()) + "-", "", 416, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPair<QByteArray, QByteArray>> headers{{"Range", c.range}};
        if (!c.ifRange.isEmpty()) {
            headers.append({"If-Range", c.ifRange});
        }
        const HttpResponse answer = get(headers);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
    }
}

}  // namespace
}  // namespace kivo::test
