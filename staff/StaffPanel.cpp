/*
 * Builds the staff panel: a grid of figures about the kiosk, a message line and a set of action
 * buttons. The constructor creates the labels, then refresh() fills them from KioskHealth and the
 * services and sends two network probes whose answers arrive later. A one-second timer keeps the
 * local figures current. Callbacks that may outlive the panel hold a QPointer to it and return to
 * the main thread before they touch a label. Figures are found by object name, so the names in the
 * row table and in the setFigure() calls must match.
 */
#include "staff/StaffPanel.h"

#include "platform/core/DateStyle.h"
#include "staff/KioskHealth.h"
#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/HttpClient.h"
#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "platform/core/MainThread.h"
#include "platform/ui/PrintController.h"
#include "screenbase/KioskServices.h"
#include "screenbase/RestartPrompt.h"
#include "store/Notifications.h"
#include "sync/CatalogueService.h"
#include "sync/CatalogueUpdate.h"
#include "sync/ImageManager.h"
#include "sync/LastContact.h"
#include "sync/LogManager.h"
#include "util/Fonts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

const QColor kTitleColour(0x8f, 0x86, 0x8a);
const QColor kValueColour(0xf6, 0xf1, 0xea);

// A probe of a service that must not hold the panel long.
constexpr std::chrono::seconds kProbeTimeout{8};

}  // namespace

// The panel is a child of the host and deletes itself when it closes, so the caller must not
// delete it and should not keep a plain pointer past closed().
StaffPanel* StaffPanel::open(QWidget* host, KioskServices& services)
{
    auto* panel = new StaffPanel(host, services);
    panel->show();
    panel->raise();
    qCInfo(lcApp, "staff: staff panel opened");
    return panel;
}

StaffPanel::StaffPanel(QWidget* host, KioskServices& services)
    : StaffOverlay(host, QStringLiteral("staffPanel"), kIdle), services_(services)
{
    box()->setFixedSize(720, 640);
    auto* column = new QVBoxLayout(box());
    column->setContentsMargins(36, 28, 36, 28);
    column->setSpacing(14);

    QLabel* title = makeLabel(QStringLiteral("staffTitle"), QStringLiteral("Staff panel"), 26, kValueColour);
    title->setFont(Fonts::avenirBlack(26));
    column->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    // The first string is both the label's object name and its key in figures_; the second is the
    // title that staff read. A new row also needs a setFigure() call with the same name, or it
    // keeps its placeholder.
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("staffVersion"), QStringLiteral("Version")},
        {QStringLiteral("staffCatalogue"), QStringLiteral("Catalogue")},
        {QStringLiteral("staffCatalogueService"), QStringLiteral("Catalogue service")},
        {QStringLiteral("staffImageServer"), QStringLiteral("Image server")},
        {QStringLiteral("staffMissingPictures"), QStringLiteral("Pictures missing")},
        {QStringLiteral("staffDayFiles"), QStringLiteral("Day files waiting")},
        {QStringLiteral("staffLastUpload"), QStringLiteral("Last upload")},
        {QStringLiteral("staffConfiguration"), QStringLiteral("Configuration")},
        {QStringLiteral("staffAnalytics"), QStringLiteral("Analytics")},
        {QStringLiteral("staffPrinter"), QStringLiteral("Printer")},
    };
    for (int row = 0; row < rows.size(); ++row) {
        // The title label gets the suffix "Title", so "staffVersion" names the value and
        // "staffVersionTitle" the text beside it.
        QLabel* name = makeLabel(rows[row].first + QStringLiteral("Title"), rows[row].second, 14, kTitleColour);
        grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(addFigure(rows[row].first, rows[row].second), row, 1);
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    message_ = makeLabel(QStringLiteral("staffMessage"), QString(), 14, QColor(0xc6, 0xa1, 0x5b));
    message_->setMinimumHeight(40);
    column->addWidget(message_);
    column->addStretch(1);

    auto* actions = new QGridLayout;
    actions->setSpacing(12);
    // Creates one button, connects its click to a member function of the panel and places it at
    // row r, column c of the action grid.
    const auto action = [&](const char* name, const char* text, bool primary, int r, int c, void (StaffPanel::*slot)()) {
        QPushButton* button = makeButton(QString::fromLatin1(name), QString::fromLatin1(text), primary);
        button->setMinimumHeight(52);
        connect(button, &QPushButton::clicked, this, slot);
        actions->addWidget(button, r, c);
    };
    action("staffCheckCatalogue", "Check for a newer catalogue", true, 0, 0, &StaffPanel::checkCatalogue);
    action("staffUploadDays", "Upload finished days", true, 0, 1, &StaffPanel::uploadDays);
    action("staffRestart", "Restart the kiosk", false, 1, 0, &StaffPanel::restartKiosk);
    action("staffLeave", "Leave kiosk mode", false, 1, 1, &StaffPanel::leaveKioskMode);
    action("staffClose", "Close", false, 2, 0, &StaffPanel::closePanel);
    column->addLayout(actions);

    connect(this, &StaffOverlay::closedUntouched, this,
            [] { qCInfo(lcApp, "staff: staff panel closed after %lld seconds untouched", qint64(kIdle.count())); });

    // A catalogue installed while the panel shows asks for the restart that
    // puts it on screen, as on the home screen.
    replacedObserver_ = ObserverToken(NotificationCenter::defaultCenter().addObserver(
        kDatabaseReplacedNotification, [](const QVariant&) { RestartPrompt::show(); }));

    // Uploads finish in the background: the local figures follow them.
    localRefresh_.setInterval(1000);
    // The timer is a member and the panel is the connection's context, so the refreshing ends with
    // the panel.
    connect(&localRefresh_, &QTimer::timeout, this, [this] { refreshLocalFigures(); });
    localRefresh_.start();
    // Last, because it writes into labels that must already be in figures_.
    refresh();
}

QLabel* StaffPanel::addFigure(const QString& name, const QString&)
{
    QLabel* value = makeLabel(name, QStringLiteral("…"), 14, kValueColour);
    figures_.insert(name, value);
    return value;
}

// A name without a label is ignored, so a misspelt name shows up only as a figure that never
// changes.
void StaffPanel::setFigure(const QString& name, const QString& value)
{
    if (QLabel* label = figures_.value(name)) {
        label->setText(value);
    }
}

QString StaffPanel::figure(const QString& name) const
{
    const QLabel* label = figures_.value(name);
    return label != nullptr ? label->text() : QString();
}

QString StaffPanel::message() const
{
    return message_->text();
}

// Fills all the figures. The local ones are set before this returns; the two probed ones read
// "asking…" or "not configured" until an answer replaces them.
void StaffPanel::refresh()
{
    const KioskHealth::Figures figures = KioskHealth::gather(KioskHealth::Catalogue::Open, services_.configuration());
    setFigure(QStringLiteral("staffVersion"), figures.version);
    // An empty or malformed date gives an invalid QDateTime, which is shown as "no date". A valid
    // one is turned from UTC into the kiosk's local time.
    const QDateTime updated = QDateTime::fromString(figures.catalogueDate, Qt::ISODate);
    setFigure(QStringLiteral("staffCatalogue"),
              QStringLiteral("%1, %2 stocked fragrances")
                  .arg(updated.isValid() ? DateStyle::mediumDateTime(updated.toLocalTime()) : QStringLiteral("no date"))
                  .arg(figures.stockedFragrances));
    setFigure(QStringLiteral("staffMissingPictures"), QString::number(figures.missingPictures));
    setFigure(QStringLiteral("staffConfiguration"), configurationText());
    setFigure(QStringLiteral("staffPrinter"),
              PrintController::describeTarget(services_.configurationValue(Configuration::kPrinter).toString()));
    refreshLocalFigures();

    probe(QStringLiteral("staffCatalogueService"),
          CatalogueService(services_.configuration()).urlForPath(CatalogueService::kCatalogueInfoPath),
          Probe::CatalogueService);
    probe(QStringLiteral("staffImageServer"), pictureProbeUrl(), Probe::Picture);
}

// Puts the overlay's state and the number of findings into one line: an overlay that was read,
// with two findings, gives "read, 2 problem(s): see kivo --check-config". When the overlay cannot
// be read, the line names its path and leaves the findings out.
QString StaffPanel::configurationText() const
{
    const Configuration::Reading& reading = services_.configurationReading();
    const qsizetype problems = reading.findings.size();
    const QString found = problems == 0 ? QStringLiteral("no problems")
                                        : QStringLiteral("%1 problem(s): see kivo --check-config").arg(problems);
    switch (reading.overlay) {
    case Configuration::Overlay::None: return QStringLiteral("shop defaults only (no overlay), %1").arg(found);
    case Configuration::Overlay::Read: return QStringLiteral("read, %1").arg(found);
    case Configuration::Overlay::LastGood:
        return QStringLiteral("%1 cannot be read: running on the last good copy").arg(Configuration::overlayPath());
    case Configuration::Overlay::Unusable:
        return QStringLiteral("%1 cannot be read: out of order").arg(Configuration::overlayPath());
    }
    // Reached only by a value outside the cases above; the switch has no default, so a compiler
    // can warn when a new state is not handled.
    return {};
}

// Returns an empty string when no image location is configured, which probe() shows as "not
// configured".
QString StaffPanel::pictureProbeUrl() const
{
    // The image server is asked for a picture it should have, rather than
    // for its base address, which need not answer anything.
    const QString location = services_.configurationValue(Configuration::kImageLocation).toString().trimmed();
    if (location.isEmpty()) {
        return {};
    }
    for (const FragrancePtr& fragrance :
         services_.catalogue().fragrances.allFragrancesForLanguage(LanguageUtil::userLanguage())) {
        // Takes the first fragrance with a usable picture name; null entries, empty names and
        // names that isSafeFileName() refuses are passed over.
        if (fragrance && !fragrance->mediumImage.isEmpty() && ImageManager::isSafeFileName(fragrance->mediumImage)) {
            return services_.images().mediumImageUrl(fragrance->mediumImage);
        }
    }
    // No fragrance offers a picture, as with an empty catalogue, so the bare location is all that
    // is left to ask.
    return location;
}

// Sets the figures that need no network answer. It runs on each tick of the timer, from refresh()
// and after uploadDays(), so it should stay quick enough for the main thread.
void StaffPanel::refreshLocalFigures()
{
    const QString analytics = services_.tracker().status();
    setFigure(QStringLiteral("staffAnalytics"), analytics.isEmpty() ? QStringLiteral("kept on this kiosk") : analytics);
    setFigure(QStringLiteral("staffDayFiles"), QString::number(services_.log().finishedDayFiles().size()));
    const QVariantMap last = LogManager::lastUpload();
    if (last.isEmpty()) {
        setFigure(QStringLiteral("staffLastUpload"), QStringLiteral("none yet"));
    } else {
        setFigure(QStringLiteral("staffLastUpload"),
                  QStringLiteral("%1: %2, %3")
                      .arg(last.value(QStringLiteral("file")).toString(), last.value(QStringLiteral("result")).toString(),
                           DateStyle::mediumDateTime(last.value(QStringLiteral("at")).toDateTime().toLocalTime())));
    }
}

// Asks one service and shows how it answered. The figure changes twice: to "asking…" at once, and
// to the result when the response or the timeout of 8 seconds arrives.
void StaffPanel::probe(const QString& name, const QString& url, Probe kind)
{
    if (url.isEmpty()) {
        setFigure(name, QStringLiteral("not configured"));
        return;
    }
    setFigure(name, QStringLiteral("asking…"));
    HttpRequest request;
    request.url = url;
    request.transferTimeout = kProbeTimeout;
    // Only the request to the catalogue service goes through authorise(); the picture request does
    // without it and follows redirects instead.
    if (kind == Probe::CatalogueService) {
        CatalogueService::authorise(request);
    } else {
        request.redirects = Redirects::Follow;
    }
    // The panel may close and be deleted while the request is under way; the QPointer then becomes
    // null and the answer is not shown.
    QPointer<StaffPanel> self(this);
    services_.http().send(std::move(request), [self, name, kind](const HttpResponse& response) {
        const LastContact::Peer peer =
            kind == Probe::CatalogueService ? LastContact::Peer::CatalogueService : LastContact::Peer::ImageServer;
        // Noted before the panel is looked at, so the contact is recorded even if the panel has
        // closed.
        LastContact::note(peer, response);
        QString text;
        // An error is tested first, as there is then no HTTP answer to report. Otherwise a success
        // reads "answers", and a 404 from the image server reads "answers, but with HTTP 404 for a
        // picture".
        if (response.error) {
            text = QStringLiteral("no answer: %1").arg(response.error->description);
        } else if (response.isSuccess()) {
            text = kind == Probe::Picture ? QStringLiteral("answers: pictures load") : QStringLiteral("answers");
        } else {
            text = QStringLiteral("answers, but with HTTP %1%2")
                       .arg(response.status)
                       .arg(kind == Probe::Picture ? QStringLiteral(" for a picture") : QString());
        }
        // Widgets may be used only on the main thread, and the null check has to happen there too,
        // where the panel is deleted.
        runOnMain([self, name, text] {
            if (self) {
                self->setFigure(name, text);
            }
        });
    });
}

// Starts the check and returns at once; the message line is replaced when the outcome is known. A
// false result covers both no newer catalogue and no answer, so the texts name both.
void StaffPanel::checkCatalogue()
{
    qCInfo(lcApp, "staff: check for a newer catalogue now");
    message_->setText(QStringLiteral("Asking the catalogue service for a newer catalogue…"));
    QPointer<StaffPanel> self(this);
    CatalogueUpdate::start(services_.http(), services_.configuration(), [self](bool newer) {
        runOnMain([self, newer] {
            // Logged outside the check of self, so the outcome reaches the log even when the panel
            // has closed meanwhile.
            qCInfo(lcApp, newer ? "staff: a newer catalogue is being downloaded"
                                : "staff: no newer catalogue (or no answer from the service)");
            if (self) {
                self->message_->setText(newer ? QStringLiteral("A newer catalogue is being downloaded and installed.")
                                              : QStringLiteral("No newer catalogue: the service has none, or did "
                                                               "not answer."));
            }
        });
    });
}

void StaffPanel::uploadDays()
{
    LogManager logs = services_.log();
    // Counted before the upload starts, so the message tells how many files were waiting at the
    // press of the button.
    const int waiting = logs.finishedDayFiles().size();
    qCInfo(lcApp, "staff: upload finished days now (%d waiting)", waiting);
    // Called even with nothing waiting; only the message differs.
    logs.checkFiles(services_.http());
    message_->setText(waiting == 0 ? QStringLiteral("No finished day files to upload.")
                                   : QStringLiteral("Uploading %1 finished day file(s)…").arg(waiting));
    refreshLocalFigures();
}

// Sends the restart status and leaves the panel open. leaveKioskMode() works the same way and
// differs only in the status it sends.
void StaffPanel::restartKiosk()
{
    qCInfo(lcApp, "staff: restart the kiosk");
    ExitRequest::send(kRestartStatus);
}

void StaffPanel::leaveKioskMode()
{
    qCInfo(lcApp, "staff: leave kiosk mode");
    ExitRequest::send(ExitRequest::Left);
}

// Logs a close by button; an idle close goes straight to close() and is logged through
// closedUntouched(), so the log tells the two apart.
void StaffPanel::closePanel()
{
    qCInfo(lcApp, "staff: staff panel closed");
    close();
}

}  // namespace kivo
