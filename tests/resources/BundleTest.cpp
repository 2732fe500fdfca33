// The built bundle: every picture the screens name exists and renders, every
// interface text exists in the four string tables, the configuration is
// complete, and the built-in product pictures match the catalogue.

#include "platform/core/Bundle.h"
#include "platform/core/ConfigurationSchema.h"
#include "platform/core/MailAddress.h"
#include "platform/core/SmtpSender.h"
#include "platform/core/PropertyList.h"
#include "tests/support/TestSupport.h"
#include "tools/catalogue/sample/ProductPicture.h"
#include "tools/catalogue/sample/SampleCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>

namespace kivo::test {
namespace {

// The built bundle, found as the kiosk finds it (KIVO_BUNDLE_DIR, else
// "resources" beside the program).
QString bundleDir() { return Bundle::resourcePath(); }

// A picture by resource name as the screens find it: "<name>.svg", else
// "<name>.png" or "<name>.jpg", else the name with its own extension.
QImage loadPicture(const QString& name)
{
    // The first candidate that exists decides the result. For "logo" the order is logo.svg,
    // logo.png, logo.jpg and last plain "logo", so an SVG hides a PNG of the same name. A null
    // image is the only sign of failure, and callers test it with isNull().
    const QDir dir(bundleDir());
    for (const char* ext : {".svg", ".png", ".jpg", ""}) {
        const QString path = dir.filePath(name + QLatin1String(ext));
        if (!QFile::exists(path)) {
            continue;
        }
        if (path.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer renderer(path);
            // A broken SVG ends the search here instead of falling through to a PNG or JPEG, so a
            // bad vector file shows up as a failure even when another format exists beside it.
            if (!renderer.isValid()) {
                return {};
            }
            // The SVG is drawn at the size it declares itself, so size checks on the result are
            // checks on the file.
            QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
            // A new QImage has uninitialised pixels. Without this fill the parts that the SVG
            // leaves undrawn would hold random values, and the alpha check on the wheel's track
            // would mean nothing.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            return image;
        }
        return QImage(path);
    }
    return {};
}

QStringList familyKeys()
{
    // These are the spellings used in picture names: lower case, no spaces. The string tables use
    // another form for the same families, "soft_floral" instead of "softfloral", so the two lists
    // can't be exchanged.
    return {"water", "green", "fruity", "floral", "softfloral", "floraloriental", "softoriental", "oriental",
            "woodyoriental", "woods", "mossywoods", "drywoods", "aromatic", "citrus"};
}

TEST(BundlePictures, EveryNamedPictureExistsAndRenders)
{
    // Stops the test at once when the folder is absent; otherwise each picture below would report
    // its own failure and bury the cause.
    ASSERT_TRUE(QFileInfo(bundleDir()).isDir()) << bundleDir().toStdString();
    QStringList names = {"logo", "button_home", "button_sendto", "intro_en_button", "intro_fr_button",
                         "intro_de_button", "intro_nl_button", "button_brand", "button_scent", "pyramid_top",
                         "pyramid_middle", "pyramid_bottom", "pyramid_accord", "male", "female", "unisex_shared",
                         "fragrancewheel", "wheel_pointer", "share_brand"};
    for (const QString& key : familyKeys()) {
        // Each family needs two pictures: "water" gives "header_water" and "button_water". With 19
        // fixed names, 14 families and 8 styles the list comes to 19 + 28 + 16 = 63 pictures.
        names << QStringLiteral("header_") + key << QStringLiteral("button_") + key;
    }
    // Picture names have their own spelling of the styles: "funfruity" and "sauve" here stand
    // beside the string keys "Fun & Fruity" and "Suave". The lookup is by exact file name, so a
    // rename must change this list and the file together.
    for (const char* style : {"delicious", "earthy", "elegant", "fresh", "funfruity", "romantic", "sensual", "sauve"}) {
        names << QStringLiteral("button_%1").arg(QLatin1String(style)) << QStringLiteral("header_%1").arg(QLatin1String(style));
    }
    for (const QString& name : names) {
        const QImage image = loadPicture(name);
        // EXPECT lets the loop go on, so one run lists all missing pictures.
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        // Family and style headers share one fixed size. A header that fails to load has size 0 x
        // 0 and so fails here as well.
        if (name.startsWith(QLatin1String("header_"))) {
            EXPECT_EQ(image.size(), QSize(1024, 184)) << name.toStdString();
        }
    }
}

TEST(BundlePictures, PicturesNamedWithExtensionsHaveTheirFormatAndSize)
{
    struct Case {
        const char* file;
        QSize size;  // empty: any size, but landscape 3:2
    };
    const Case cases[] = {
        {"error_background.png", {553, 354}}, {"error_close.png", {31, 31}},
        {"error_viewsimilar.png", {214, 49}}, {"error_searchagain.png", {214, 49}},
        {"1.jpg", {}}, {"2.jpg", {}}, {"3.jpg", {}}, {"4.jpg", {}}, {"5.jpg", {}}, {"6.jpg", {}}, {"7.jpg", {}},
    };
    for (const Case& c : cases) {
        const QString path = QDir(bundleDir()).filePath(QLatin1String(c.file));
        QFile file(path);
        // An unreadable file ends the test, since the checks on its first bytes and its size would
        // have nothing to work on.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        // The first bytes are compared because QImage can fall back on a file's content when the
        // extension doesn't fit. A JPEG renamed to .png could therefore load and still have the
        // wrong format. Four bytes are enough for the start of a PNG signature; a JPEG is
        // recognised by its first two.
        const QByteArray head = file.read(4);
        const bool png = QByteArray(c.file).endsWith(".png");
        EXPECT_EQ(head.left(png ? 4 : 2), png ? QByteArray("\x89PNG") : QByteArray("\xff\xd8")) << c.file;
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << c.file;
        // A size written as {} is a default QSize, which counts as empty and selects the ratio
        // check. Multiplying crosswise keeps it in whole numbers: 900 x 600 gives 1800 on both
        // sides, while 900 x 601 gives 1800 against 1803 and fails.
        if (c.size.isEmpty()) {
            EXPECT_EQ(image.width() * 2, image.height() * 3) << c.file;
        } else {
            EXPECT_EQ(image.size(), c.size) << c.file;
        }
    }
}

TEST(BundlePictures, WheelShowsSoftOrientalAtTheReadingPointAndFamiliesClockwiseInPaletteOrder)
{
    const QImage wheel = loadPicture(QStringLiteral("fragrancewheel"));
    // The picture must be square because c serves below as the centre on both axes and as the
    // radius.
    ASSERT_EQ(wheel.width(), wheel.height());
    const double c = wheel.width() / 2.0;
    // Segment s lies s segment-widths clockwise from the reading point (east);
    // these are the family colours of segments 0 to 13.
    const char* colours[] = {"#c92d92", "#98012e", "#ba5a15", "#bb813b", "#33715a", "#8a845c", "#514e86",
                             "#ffde00", "#009ac7", "#72c167", "#f57b20", "#ef4136", "#f172ac", "#ec008c"};
    for (int s = 0; s < 14; ++s) {
        // Image rows grow downwards, so a growing angle moves clockwise on the screen. For a wheel
        // 1000 pixels wide, c is 500 and r is 200: segment 0 is read at (700, 500), due east, and
        // segment 7, half a turn on, at the west side.
        const double a = s * 2 * M_PI / 14;
        const double r = c * 0.4;
        const QColor pixel = wheel.pixelColor(static_cast<int>(c + r * std::cos(a)), static_cast<int>(c + r * std::sin(a)));
        const QColor expected(QString::fromLatin1(colours[s]));
        // The three channel differences are added up, which leaves a little room for rendering.
        // Against #c92d92, a pixel that is off by 4 in each channel adds up to 12 and passes; one
        // step more fails.
        EXPECT_LE(std::abs(pixel.red() - expected.red()) + std::abs(pixel.green() - expected.green()) +
                      std::abs(pixel.blue() - expected.blue()), 12)
            << "segment " << s << " shows " << pixel.name().toStdString();
    }
    // The item ring lies under the picture: its track must be see-through.
    const QColor track = wheel.pixelColor(static_cast<int>(c + (c - 35) * std::cos(0.1)), static_cast<int>(c + (c - 35) * std::sin(0.1)));
    // The point lies 35 pixels inside the edge and about 6 degrees past east. The 35 is in pixels
    // of the SVG's own size, so a change of that size moves the point relative to the drawing.
    // Even a faint tint fails, because alpha must be exactly 0.
    EXPECT_EQ(track.alpha(), 0);
}

TEST(BundleStrings, EveryInterfaceKeyExistsInAllFourLanguages)
{
    QStringList keys = {"all.back", "intro.title", "intro.body", "intro.get_started", "intro.brought_to_you",
                        "match_my_favourite_perfume.search_box", "search_by_brand.search_box", "search_by_scent.search_box",
                        "results.brand.title", "results.note.title", "results.scent.title", "wheel.see_all",
                        "fragrance.view_pyramid", "fragrance.view_bottle", "fragrance.new_fragrance", "fragrance.online_only",
                        "fragrance.similar_fragrances", "fragrance.sex.feminine.button_scent",
                        "fragrance.sex.masculine.button_scent", "fragrance.sex.shared.button_scent",
                        "not_stocked.recommendations.title", "not_stocked.recommended", "not_stocked.new_match",
                        "not_stocked.based_on", "Delicious", "Earthy", "Elegant", "Fresh", "Fun & Fruity", "Romantic",
                        "Sensual", "Suave"};
    for (const char* button : {"match_my_favourite", "explore_families", "search_by_scent", "browse_by_style", "search_by_brand"}) {
        // Each button adds a title and a body key, such as "home.search_by_scent.title" and
        // "home.search_by_scent.body".
        keys << QStringLiteral("home.%1.title").arg(QLatin1String(button)) << QStringLiteral("home.%1.body").arg(QLatin1String(button));
    }
    for (const char* family : {"aromatic", "citrus", "dry_woods", "floral", "floral_oriental", "fruity", "green", "mossy_woods",
                               "oriental", "soft_floral", "soft_oriental", "water", "woods", "woody_oriental"}) {
        keys << QStringLiteral("explore.%1.title").arg(QLatin1String(family)) << QStringLiteral("explore.%1.body").arg(QLatin1String(family));
    }
    for (const char* code : {"en", "fr", "nl", "de"}) {
        // Without a table for the language every key would fail in turn, so the test stops here
        // and names the language.
        ASSERT_FALSE(Bundle::pathForLocalization(QLatin1String(code)).isEmpty()) << code;
        for (const QString& key : keys) {
            const QString text = Bundle::localizedStringForKeyInLanguage(key, QLatin1String(code));
            // English style names are their own keys; everything else reads differently from its key.
            const bool sameAsKey = text == key;
            // A text equal to its key is taken as a missing entry, with one exception: keys
            // without a dot, the style names, may read the same in any language but French.
            // "Fresh" giving "Fresh" passes for en, nl and de and fails for fr; "intro.title"
            // giving "intro.title" fails in all four.
            EXPECT_TRUE(!sameAsKey || (QLatin1String(code) != QLatin1String("fr") && !key.contains(QLatin1Char('.'))))
                << code << ": " << key.toStdString();
            EXPECT_FALSE(text.trimmed().isEmpty()) << code << ": " << key.toStdString();
        }
        // The formats keep the placeholder that the screens fill in.
        for (const char* format : {"intro.title", "results.brand.title", "results.note.title", "results.scent.title"}) {
            EXPECT_TRUE(Bundle::localizedStringForKeyInLanguage(QLatin1String(format), QLatin1String(code)).contains(QLatin1String("%@")))
                << code << ": " << format;
        }
        EXPECT_TRUE(Bundle::localizedStringForKeyInLanguage(QStringLiteral("intro.brought_to_you"), QLatin1String(code))
                        .contains(QLatin1String("%d")))
            << code;
    }
    // Both forms of the based-on line occur, so both ways of naming the fragrance are used.
    QStringList forms;
    for (const char* code : {"en", "fr", "nl", "de"}) {
        const QString text = Bundle::localizedStringForKeyInLanguage(QStringLiteral("not_stocked.based_on"), QLatin1String(code));
        EXPECT_TRUE(text.contains(QLatin1String("%@")) || text.contains(QLatin1String("[Fragrance] by [Brand]"))) << code;
        // "%@" is tested first, so a text with both forms counts as "format". Each form must occur
        // in at least one of the four languages; rewording the last text that uses one of them
        // breaks a check below.
        forms << (text.contains(QLatin1String("%@")) ? QStringLiteral("format") : QStringLiteral("marker"));
    }
    EXPECT_TRUE(forms.contains(QStringLiteral("format")));
    EXPECT_TRUE(forms.contains(QStringLiteral("marker")));
}

TEST(BundleStrings, FamilyTitlesAndStyleNamesAgreeWithTheCatalogue)
{
    const QString catalogue = QDir(bundleDir()).filePath(QStringLiteral("perfume_database.sqlite"));
    const struct {
        int id;
        const char* key;
    } families[] = {{0, "water"}, {1, "floral"}, {2, "soft_floral"}, {3, "floral_oriental"}, {4, "soft_oriental"},
                    {5, "oriental"}, {6, "woody_oriental"}, {7, "mossy_woods"}, {8, "dry_woods"}, {9, "citrus"},
                    {10, "green"}, {11, "aromatic"}, {12, "woods"}, {13, "fruity"}};
    const struct {
        const char* code;
        const char* column;
    } languages[] = {{"en", "name"}, {"fr", "fr_name"}, {"nl", "nl_name"}, {"de", "de_name"}};
    for (const auto& lang : languages) {
        for (const auto& f : families) {
            // The first arg() fills in the column, the second the id. For French and id 2 the
            // title of "explore.soft_floral" must equal the result of "select fr_name from family
            // where id = 2". A translation changed in only one of the two places fails here.
            EXPECT_EQ(Bundle::localizedStringForKeyInLanguage(QStringLiteral("explore.%1.title").arg(QLatin1String(f.key)),
                                                               QLatin1String(lang.code)),
                      queryValue(catalogue, QStringLiteral("select %1 from family where id = %2").arg(QLatin1String(lang.column)).arg(f.id)))
                << lang.code << " " << f.key;
        }
        // Style ids run from 1 to 8, while family ids start at 0.
        for (int style = 1; style <= 8; ++style) {
            // The English name is the string key in all languages, so it is read from the
            // catalogue first and then looked up in each table. Renaming a style in the catalogue
            // thus needs the same new key in all four tables.
            const QString key = queryValue(catalogue, QStringLiteral("select name from style where id = %1").arg(style));
            EXPECT_EQ(Bundle::localizedStringForKeyInLanguage(key, QLatin1String(lang.code)),
                      queryValue(catalogue, QStringLiteral("select %1 from style where id = %2").arg(QLatin1String(lang.column)).arg(style)))
                << lang.code << " " << key.toStdString();
        }
    }
    // The family button pictures are found under the key the details grid
    // forms from the English family name.
    for (const auto& f : families) {
        // "Soft Floral" becomes "softfloral", the form used in picture names. Any name that
        // contains "aromatic" is cut down to that word alone.
        QString key = queryValue(catalogue, QStringLiteral("select name from family where id = %1").arg(f.id)).toLower().remove(QLatin1Char(' '));
        if (key.contains(QLatin1String("aromatic"))) {
            key = QStringLiteral("aromatic");
        }
        EXPECT_FALSE(loadPicture(QStringLiteral("button_") + key).isNull()) << key.toStdString();
    }
}

// The problems ConfigurationSchema finds in a file, as "line: message".
QStringList problemsOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray data = file.readAll();
    const auto value = PropertyList::fromData(data);
    // A file that can't be parsed, or whose root isn't a dictionary, fails here but doesn't stop
    // the function; without a value the schema check runs on an empty map.
    EXPECT_TRUE(value && value->typeId() == QMetaType::QVariantMap) << path.toStdString();
    QSet<QString> unusable;
    QStringList problems;
    // The raw bytes are passed on beside the parsed value because PlistLines::locate() works on
    // the text itself. Both come from one read, so they describe the same content.
    for (const ConfigurationFinding& finding : ConfigurationSchema::check(
             value ? value->toMap() : QVariantMap(), PlistLines::locate(data), path, Bundle::localizations(), unusable)) {
        problems << finding.text();
    }
    return problems;
}

TEST(BundleConfiguration, ShopDefaultsNameNoShopAndTheDemoOverlayHasWorkingValues)
{
    const QString shopPath = QDir(bundleDir()).filePath(QStringLiteral("perfume-config.plist"));
    // The demo overlay is read from the source tree, whereas the shop defaults come from the built
    // bundle.
    const QString demoPath = QStringLiteral(KIVO_SOURCE_DIR "/resources/demo/perfume-config.plist");
    const auto shopValue = PropertyList::readFile(shopPath);
    const auto demoValue = PropertyList::readFile(demoPath);
    ASSERT_TRUE(shopValue && demoValue);
    const QVariantMap shop = shopValue->toMap();
    const QVariantMap config = demoValue->toMap();
    EXPECT_EQ(problemsOf(shopPath), QStringList());
    EXPECT_EQ(problemsOf(demoPath), QStringList());

    // What every shop may keep: the languages, the timeout, the styles.
    EXPECT_GT(shop.value(QStringLiteral("home_page_timeout")).toDouble(), 10.0);
    // The lists are compared in order, so moving a language to another place also fails.
    EXPECT_EQ(shop.value(QStringLiteral("languages")).toStringList(), QStringList({"en", "fr", "nl", "de"}));
    // Only the type is fixed, not the value. A missing key gives an invalid variant and the text
    // "true" gives a string; neither passes.
    EXPECT_EQ(shop.value(QStringLiteral("consolidated_brand_search_on")).typeId(), QMetaType::Bool);
    EXPECT_EQ(shop.value(QStringLiteral("explore_items")).toList().size(), 8);
    // Nothing of the demo shop: no name, no addresses, no printer, no mail.
    for (auto it = config.cbegin(); it != config.cend(); ++it) {
        EXPECT_FALSE(shop.contains(it.key())) << it.key().toStdString() << " has a default in a shop install";
    }
    // The file is searched as raw text, so demo values are also found in XML comments and in
    // nested entries that the comparison of top-level keys can't see.
    const QByteArray shopText = [&] {
        QFile file(shopPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const char* demo : {"Orvelle", "127.0.0.1", "example", ".pdf"}) {
        EXPECT_FALSE(shopText.contains(demo)) << demo;
    }

    // The demo overlay: working values for what make run shows.
    for (const char* key : {"analytics_key", "retailer", "image_location", "share_brand_image", "email_link", "service_url"}) {
        EXPECT_FALSE(config.value(QLatin1String(key)).toString().isEmpty()) << key;
    }
    EXPECT_TRUE(config.value(QStringLiteral("image_location")).toString().endsWith(QLatin1Char('/')));
    // The colon at the end of the prefix means that the address has to name its port.
    EXPECT_TRUE(config.value(QStringLiteral("service_url")).toString().startsWith(QLatin1String("http://127.0.0.1:")));
    // The picture is looked up in the built bundle, not beside the overlay, and the configured
    // name may come with or without an extension.
    EXPECT_FALSE(loadPicture(config.value(QStringLiteral("share_brand_image")).toString()).isNull());
    // The demo's mail server is the sink of make run, its printer a PDF file,
    // its shop link a pattern for the product code.
    EXPECT_EQ(SmtpSender::securityFor(QUrl(config.value(QStringLiteral("smtp_url")).toString())),
              SmtpSecurity::LoopbackPlain);
    EXPECT_TRUE(MailAddress::isValid(config.value(QStringLiteral("smtp_from")).toString()));
    EXPECT_TRUE(config.value(QStringLiteral("printer")).toString().endsWith(QLatin1String(".pdf")));
    EXPECT_TRUE(config.value(QStringLiteral("product_url")).toString().contains(QLatin1String("{code}")));
}

TEST(ProductPictures, BuiltInPicturesCoverTheFirstFragrancesAndMatchTheRenderer)
{
    const QString catalogue = QDir(bundleDir()).filePath(QStringLiteral("perfume_database.sqlite"));
    ASSERT_EQ(queryValue(catalogue, QStringLiteral("select count(*) from fragrance")), QStringLiteral("3000"));
    const QDir images(QDir(bundleDir()).filePath(QStringLiteral("fragrance images")));
    // Each built-in fragrance has two files, because its medium and large pictures have different
    // names.
    EXPECT_EQ(images.entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 2 * sample::kBuiltInPictureCount);
    // Only the first and the last built-in id are rendered and compared; the file count above
    // covers those between. Both are written as qint64 because the braces need a single type.
    for (const qint64 id : {qint64{1}, qint64{sample::kBuiltInPictureCount}}) {
        // The kiosk looks a built-in picture up by its file name without ".jpg".
        const QString large = queryValue(catalogue, QStringLiteral("select large_image from fragrance where id = %1").arg(id));
        // remove() changes the string it is called on, so it works on a copy and leaves the
        // catalogue's name intact for the renderer below.
        const QString path = images.filePath(QString(large).remove(QStringLiteral(".jpg")) + QStringLiteral(".jpg"));
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.size(), sample::pictureSize(sample::PictureSize::Large));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The image server renders the same bytes for the same name.
        EXPECT_EQ(sample::renderProductPicture(catalogue, large), file.readAll());
    }
    // The first id past the built-in range pins the upper limit: its picture must not be in the
    // folder.
    const QString beyond = queryValue(catalogue, QStringLiteral("select large_image from fragrance where id = %1")
                                                     .arg(sample::kBuiltInPictureCount + 1));
    EXPECT_FALSE(images.exists(beyond));
}

TEST(ProductPictures, ServerRendersEveryCataloguePictureInItsSizeAndNothingElse)
{
    const QString catalogue = QDir(bundleDir()).filePath(QStringLiteral("perfume_database.sqlite"));
    const QString medium = queryValue(catalogue, QStringLiteral("select medium_image from fragrance where id = 2999"));
    // Naming the format makes the decoder accept JPEG data only. Empty or other data gives a null
    // image, whose size can't match.
    const QImage picture = QImage::fromData(sample::renderProductPicture(catalogue, medium), "JPG");
    EXPECT_EQ(picture.size(), sample::pictureSize(sample::PictureSize::Medium));
    EXPECT_TRUE(sample::renderProductPicture(catalogue, QStringLiteral("nothing.jpg")).isEmpty());
    // Pasted into a query as it stands, this name would make the condition true for every row. The
    // empty result shows that it is compared as a plain name.
    EXPECT_TRUE(sample::renderProductPicture(catalogue, QStringLiteral("x' or '1'='1")).isEmpty());
    EXPECT_TRUE(sample::renderProductPicture(QStringLiteral("/nonexistent/catalogue.sqlite"), medium).isEmpty());
    // Families look different: the liquid takes the family colour.
    const QImage a = sample::renderBottle({.fragranceId = 5, .familyId = 0, .genderId = 1}, QSize(240, 320));
    // Only familyId differs between the two calls, so a difference in the images can come from
    // nothing else.
    const QImage b = sample::renderBottle({.fragranceId = 5, .familyId = 9, .genderId = 1}, QSize(240, 320));
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kivo::test
