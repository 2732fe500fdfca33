// Printing a picture (to a PDF file, as the demo does) and QR codes, read
// back with a real QR reader.
#include "platform/core/Documents.h"
#include "platform/ui/PrintController.h"
#include "platform/ui/QrCode.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include "tests/support/QrReader.h"

using namespace kivo;

namespace {

using test::readQrCodes;

TEST(QrCodeTest, AReaderDecodesTheLinkItWasMadeOf)
{
    // The third link is percent-encoded first, so é becomes %C3%A9 and the text stays ASCII. The
    // last one has 321 characters and needs a much denser code.
    const QString links[] = {
        "https://shop.example/p/3346470130302",
        "https://shop.example/product?code=AB%2012&ref=kiosk",
        QUrl(u"https://shop.example/parfum/éclat?code=12-A"_qs).toString(QUrl::FullyEncoded),
        "https://shop.example/" + QString(300, u'x'),
    };
    for (const QString& link : links) {
        const QImage code = QrCode::renderAtLeast(link, 360);
        ASSERT_FALSE(code.isNull()) << link.toStdString();
        EXPECT_GE(code.width(), 360);
        EXPECT_EQ(code.width(), code.height());
        // The quiet zone: the outer four modules are white all round.
        const int module = code.width() / (QrCode::moduleCount(link) + 2 * QrCode::kQuietZone);
        for (int i = 0; i < code.width(); ++i) {
            for (int edge : {0, 4 * module - 1}) {
                ASSERT_EQ(QColor(code.pixel(i, edge)), QColor(Qt::white));
                ASSERT_EQ(QColor(code.pixel(edge, i)), QColor(Qt::white));
            }
        }
        EXPECT_EQ(readQrCodes(code), QStringList{link});
    }
    EXPECT_TRUE(QrCode::render(QString(), 4).isNull());
    // Even digits, the most compact content, stop at 7089 in the largest QR code.
    EXPECT_TRUE(QrCode::render(QString(8000, u'x'), 4).isNull()) << "beyond what a QR code holds";
}

class PrintToPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        Documents::setPath(dir_.path());
    }
    // The documents path is shared by the whole process, so it is reset before the temporary
    // folder disappears with the fixture.
    void TearDown() override { Documents::setPath({}); }

    static QImage snapshot()
    {
        QImage image(1024, 768, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(100, 100, 300, 200, Qt::darkRed);
        return image;
    }
    // The number of pages and the title of a PDF that Qt wrote.
    static std::pair<int, QString> readPdf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {-1, {}};
        }
        const QByteArray pdf = file.readAll();
        if (!pdf.startsWith("%PDF-")) {
            return {-1, {}};
        }
        // Latin-1 maps each byte to one character, so binary streams cannot upset the search. The
        // lookahead leaves out the page tree node: a file with one "/Type /Pages" and one "/Type
        // /Page" counts as 1. Page objects must be stored uncompressed to be found.
        const int pages = static_cast<int>(
            QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s])"))));
        QString title;
        const qsizetype at = pdf.indexOf("/Title");
        if (at >= 0) {
            const qsizetype open = pdf.indexOf('(', at);
            QByteArray raw;
            for (qsizetype i = open + 1; i < pdf.size() && pdf.at(i) != ')'; ++i) {
                // A backslash is dropped and the byte after it kept, so an escaped ")" does not
                // end the title early. UTF-16 text can contain such bytes inside a character.
                if (pdf.at(i) == '\\' && i + 1 < pdf.size()) {
                    ++i;
                }
                raw += pdf.at(i);
            }
            // These two bytes mark big-endian UTF-16; without them each byte is read as one
            // character.
            if (raw.startsWith("\xfe\xff")) {
                for (qsizetype i = 2; i + 1 < raw.size(); i += 2) {
                    // The bytes 00 E9 give é. The casts keep a byte above 7F from turning negative
                    // and filling the upper bits with ones.
                    title += QChar((static_cast<uchar>(raw.at(i)) << 8) | static_cast<uchar>(raw.at(i + 1)));
                }
            } else {
                title = QString::fromLatin1(raw);
            }
        }
        return {pages, title};
    }

    QTemporaryDir dir_;
};

TEST_F(PrintToPdf, APdfPrinterWritesOnePageUnderTheJobName)
{
    const QString jobName = u"Kiosk 3 - Ambre Doré"_qs;
    // A bare file name lands in the documents folder set up by the fixture.
    const PrintResult result = PrintController::print(snapshot(), {"demo-print.pdf", 1, jobName});
    ASSERT_TRUE(result.printed) << result.description.toStdString();
    const QString path = QDir(dir_.path()).filePath("demo-print.pdf");
    const auto [pages, title] = readPdf(path);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(title, jobName);

    // Copies of a PDF are pages; an absolute name is used as it is.
    const QString absolute = dir_.filePath("out/Copies.PDF");
    // Nothing here creates the folder "out", so printing has to, and the upper-case extension must
    // still count as a PDF.
    ASSERT_TRUE(PrintController::print(snapshot(), {absolute, 3, "Copies"}).printed);
    EXPECT_EQ(readPdf(absolute).first, 3);
}

TEST_F(PrintToPdf, PrintingThatCannotHappenSaysSo)
{
    EXPECT_FALSE(PrintController::print(QImage(), {"x.pdf", 1, "x"}).printed);
    EXPECT_FALSE(QFile::exists(QDir(dir_.path()).filePath("x.pdf")));
    // A target without the .pdf ending is taken as the name of a printer.
    const PrintResult unknown = PrintController::print(snapshot(), {"no-such-printer-kivo", 1, "x"});
    EXPECT_FALSE(unknown.printed);
    EXPECT_TRUE(unknown.description.contains("not available")) << unknown.description.toStdString();
    // A plain file stands where the target path needs a folder, so the PDF cannot be created
    // there.
    QFile blocker(dir_.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(PrintController::print(snapshot(), {dir_.filePath("blocked/x.pdf"), 1, "x"}).printed);
    // Surrounding spaces and letter case do not matter.
    EXPECT_TRUE(PrintController::isPdfTarget(" demo.Pdf "));
    EXPECT_FALSE(PrintController::isPdfTarget("Office_Laser"));
}

}  // namespace
