#pragma once

// Support for the tests of single screens on Qt's offscreen platform: a
// fixture catalogue used as the kiosk's own, a navigation stack with a
// storyboard and services of the test's own, destination screens that write down what
// they were handed, an analytics tracker that keeps its hits, and the
// day's activity-log records.
#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Configuration.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/PropertyList.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/Handoff.h"
#include "screenbase/KioskServices.h"
#include "screenbase/KivoBaseViewController.h"
#include "store/DatabaseHelper.h"
#include "sync/LogManager.h"
#include "platform/core/Documents.h"
#include "tests/support/PhysicalKeys.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QCoreApplication>
#include <QMutex>
#include <QTest>
#include <QVariantMap>

#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kivo::test {

// Keeps every hit it is sent.
class RecordingTracker : public AnalyticsTracker {
public:
    struct Event {
        QString category;
        QString action;
        QString label;
        QVariantMap extra;
    };

    void sendScreenView(const QString& screenName) override
    {
        QMutexLocker lock(&mutex_);
        screens_.append(screenName);
        hits_.append(QStringLiteral("screen ") + screenName);
    }
    void sendEvent(const QString& category, const QString& action, const QString& label,
                   const QVariantMap& extra) override
    {
        QMutexLocker lock(&mutex_);
        events_.append({category, action, label, extra});
        hits_.append(QStringLiteral("event ") + category);
    }
    void sendException(const QString&, Severity) override {}

    QStringList screens() const
    {
        QMutexLocker lock(&mutex_);
        return screens_;
    }
    QList<Event> events() const
    {
        QMutexLocker lock(&mutex_);
        return events_;
    }
    // Screens and events in the order they were sent: "screen <name>",
    // "event <category>".
    QStringList hits() const
    {
        QMutexLocker lock(&mutex_);
        return hits_;
    }
    void clear()
    {
        QMutexLocker lock(&mutex_);
        screens_.clear();
        events_.clear();
        hits_.clear();
    }

private:
    mutable QMutex mutex_;
    QStringList screens_;
    QList<Event> events_;
    QStringList hits_;
};

// Catalogue text with markup in it (`written`, such as "<b>Bold</b> Rose") is
// shown as written: some label under `root` shows it, and each label that
// does is plain text, never read as markup.
inline void expectShownAsWritten(const QWidget* root, const QString& written)
{
    int showing = 0;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().contains(written, Qt::CaseInsensitive)) {
            ++showing;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
    EXPECT_GT(showing, 0) << written.toStdString();
}

// A destination that takes every hand-off and writes down what it got.
class RecordingScreen : public KivoBaseViewController,
                        public FragranceReceiver,
                        public FragranceListReceiver,
                        public ResultsHeaderReceiver,
                        public StyleReceiver {
public:
    using KivoBaseViewController::KivoBaseViewController;

    void setFragrance(FragrancePtr value) override
    {
        fragrance = std::move(value);
        handed << QStringLiteral("fragrance");
    }
    void setFragrances(const QList<FragrancePtr>& value) override
    {
        fragrances = value;
        handed << QStringLiteral("fragrances");
    }
    void setResultsTitle(const QString& value) override
    {
        title = value;
        handed << QStringLiteral("title");
    }
    void setHeaderImage(const QString& value) override
    {
        headerImage = value;
        handed << QStringLiteral("headerImage");
    }
    void setHeaderTitle(const QString& value) override
    {
        headerTitle = value;
        handed << QStringLiteral("headerTitle");
    }
    void setNote(NoteConsolidatedPtr value) override
    {
        note = std::move(value);
        handed << QStringLiteral("note");
    }
    void setStyle(FragranceStylePtr value) override
    {
        style = std::move(value);
        handed << QStringLiteral("style");
    }

    FragrancePtr fragrance;
    QList<FragrancePtr> fragrances;
    QString title;
    QString headerImage;
    QString headerTitle;
    NoteConsolidatedPtr note;
    FragranceStylePtr style;
    QStringList handed;
};

// The ids of a list of fragrances, in order.
inline QList<qint64> fragranceIds(const QList<FragrancePtr>& fragrances)
{
    QList<qint64> ids;
    for (const FragrancePtr& fragrance : fragrances) {
        ids << fragrance->fragranceId;
    }
    return ids;
}

class ScreenTest : public ScratchEnvironment {
protected:
    void SetUp() override
    {
        ScratchEnvironment::SetUp();
        LanguageUtil::setProcessLanguage(QStringLiteral("en"));
        tracker = std::make_shared<RecordingTracker>();
        storyboard = std::make_unique<Storyboard>();
        services = std::make_unique<KioskServices>(
            KioskServices::Parts{storyboard.get(), tracker, nullptr, Configuration::load(), {}});
    }

    void TearDown() override
    {
        navigation.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services.reset();
        storyboard.reset();
        LanguageUtil::setProcessLanguage({});
        ScratchEnvironment::TearDown();
    }

    // Writes the schema plus `rows` and makes it the catalogue every query
    // service reads.
    void useCatalogue(const QString& rows)
    {
        const QString path = documentsFile(QStringLiteral("fixture.sqlite"));
        QFile::remove(path);
        writeCatalogue(path, rows);
        DatabaseHelper::useFixedCatalogue(path);
    }

    void writeConfig(const QVariantMap& config)
    {
        ASSERT_TRUE(PropertyList::writeFileAtomically(bundleFile("perfume-config.plist"), config));
        Configuration::resetShared();
        services->setConfiguration(Configuration::load());
    }

    // Compiles a string table into the bundle's language folder.
    void writeTable(const QString& code, const QList<std::pair<QString, QString>>& entries)
    {
        writeStringTable(scratch_.filePath(code + QStringLiteral(".ts")),
                         bundleFile(QStringLiteral("%1.lproj/Localizable.qm").arg(code)), entries);
    }

    // A destination of the test's storyboard under `identifier`, reached by
    // `segue` from any screen; the last one made is `lastDestination`.
    void addRecordingDestination(const QString& identifier, const QString& segue)
    {
        storyboard->registerScreen(identifier, [this] {
            auto screen = std::make_unique<RecordingScreen>(*services);
            lastDestination = screen.get();
            return std::unique_ptr<ViewController>(std::move(screen));
        });
        if (!segue.isEmpty()) {
            storyboard->registerSegue(segue, identifier);
        }
    }

    // A stack whose root is a plain screen, with `screen` pushed on it.
    template <typename Screen>
    Screen* show(std::unique_ptr<Screen> screen)
    {
        navigation = std::make_unique<NavigationController>();
        navigation->setAnimations(Animated::No);
        navigation->setRootViewController(std::make_unique<KivoBaseViewController>(*services));
        navigation->window()->show();
        Screen* shown = screen.get();
        navigation->pushViewController(std::move(screen), Animated::No);
        navigation->finishAnimations();
        QCoreApplication::processEvents();
        return shown;
    }

    // The records of today's activity log as (entity id, action type).
    QList<std::pair<qint64, int>> logRecords() const
    {
        QList<std::pair<qint64, int>> pairs;
        const auto records = LogManager::readRecords(Documents::filePath(LogManager().todayLogFilename()));
        if (records) {
            for (const QVariant& record : *records) {
                const QVariantMap map = record.toMap();
                pairs.append({map.value(QStringLiteral("EntityID")).toLongLong(),
                              int(map.value(QStringLiteral("ActionType")).toLongLong())});
            }
        }
        return pairs;
    }

    std::shared_ptr<RecordingTracker> tracker;
    std::unique_ptr<Storyboard> storyboard;
    std::unique_ptr<KioskServices> services;
    std::unique_ptr<NavigationController> navigation;
    RecordingScreen* lastDestination = nullptr;
};

}  // namespace kivo::test
