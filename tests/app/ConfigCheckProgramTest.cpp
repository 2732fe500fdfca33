// `kivo --check-config` as an operator runs it: the built bundle's shop
// defaults and an overlay of the shop's, each problem named with its file and
// line, and the exit status a script can test.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ConfigCheckProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString overlayPath() const { return dir_.filePath("etc/perfume-config.plist"); }

    // An overlay whose dictionary holds `lines`, the first of them on line 4.
    void writeOverlay(const QStringList& lines)
    {
        QDir().mkpath(dir_.filePath("etc"));
        QFile file(overlayPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n");
        for (const QString& line : lines) {
            file.write(line.toUtf8() + "\n");
        }
        file.write("</dict>\n</plist>\n");
    }

    int check(QString& said)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KIVO_CONFIG_DIR", dir_.filePath("etc"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KIVO_PROGRAM), {"--check-config", "--data-dir", dir_.filePath("documents"),
                                                     "--bundle", QStringLiteral(KIVO_RESOURCES)});
        EXPECT_TRUE(process.waitForFinished(30000));
        said = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir dir_;
};

// What a shop sets, on lines 4 to 10.
const QStringList kShop = {
    "<key>retailer</key><string>Parfumerie Lys</string>",
    "<key>service_url</key><string>https://catalogue.lys.example</string>",
    "<key>image_location</key><string>https://images.lys.example/</string>",
    "<key>languages</key>",
    "<array><string>en</string><string>nl</string></array>",
    "<key>home_page_timeout</key><integer>120</integer>",
    "<key>printer</key><string>counter</string>",
};

QStringList shopWith(int line, const QString& replacement)
{
    QStringList lines = kShop;
    lines[line - 4] = replacement;
    return lines;
}

TEST_F(ConfigCheckProgram, NamesEveryProblemWithItsFileAndLine)
{
    struct Case {
        const char* name;
        QStringList overlay;  // empty: no overlay file
        int exitCode;
        QStringList said;  // lines expected in the output; ":N:" after the overlay's path
    };
    const Case cases[] = {
        {"a shop's clean overlay", kShop, 0, {"configuration is clean"}},
        {"no overlay: the shop defaults name no shop",
         {},
         1,
         {": retailer is not set (a shop sets it)", ": service_url is not set", ": image_location is not set"}},
        {"a tag misspelt", shopWith(4, "<key>retailer</key><string>Lys</strin>"), 1,
         {":4: not a readable property-list dictionary", "no configuration was ever read before"}},
        {"a misspelt key", shopWith(5, "<key>servce_url</key><string>https://catalogue.lys.example</string>"), 1,
         {":5: unknown key \"servce_url\" (did you mean \"service_url\"?)", ": service_url is not set"}},
        {"a key in capitals", shopWith(10, "<key>Printer</key><string>counter</string>"), 1,
         {":10: unknown key \"Printer\" (did you mean \"printer\"?)"}},
        {"a non-string address", shopWith(5, "<key>service_url</key><integer>12</integer>"), 1,
         {":5: service_url: expected a string, found an integer"}},
        {"an address of the wrong scheme", shopWith(5, "<key>service_url</key><string>ftp://lys.example</string>"), 1,
         {":5: service_url: \"ftp://lys.example\" is not an http:// or https:// address"}},
        {"image_location without its slash",
         shopWith(6, "<key>image_location</key><string>https://images.lys.example/pictures</string>"), 1,
         {":6: image_location: \"https://images.lys.example/pictures\" must end with \"/\""}},
        {"a language in capitals and one without a table",
         shopWith(8, "<array><string>EN</string><string>es</string><string>nl</string></array>"), 1,
         {":8: languages: \"EN\" is in capitals; write \"en\"", ":8: languages: \"es\" has no string table"}},
        {"a timeout of zero", shopWith(9, "<key>home_page_timeout</key><real>0</real>"), 1,
         {":9: home_page_timeout: 0 is out of range (more than 0 seconds"}},
        {"a negative timeout", shopWith(9, "<key>home_page_timeout</key><integer>-5</integer>"), 1,
         {":9: home_page_timeout: -5 is out of range"}},
        {"a timeout as text", shopWith(9, "<key>home_page_timeout</key><string>90</string>"), 1,
         {":9: home_page_timeout: expected a number of seconds"}},
        {"a mail server with its password", shopWith(10, "<key>smtp_url</key><string>smtp://u:secret@mail.example</string>"),
         1, {":10: smtp_url: a password in the address is refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(overlayPath());
        if (!c.overlay.isEmpty()) {
            writeOverlay(c.overlay);
        }
        QString said;
        EXPECT_EQ(check(said), c.exitCode) << said.toStdString();
        for (const QString& expected : c.said) {
            const QString line = expected.startsWith(':') ? overlayPath() + expected : expected;
            EXPECT_TRUE(said.contains(line)) << "missing: " << line.toStdString() << "\nin:\n" << said.toStdString();
        }
        EXPECT_FALSE(said.contains("secret")) << said.toStdString();
    }
}

}  // namespace
