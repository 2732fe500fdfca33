/*
 * Turns texts into speech on a separate thread, or into lines of a file. say() tidies the text,
 * picks a locale, then either appends to the file or queues work through onSpeechThread(), which
 * starts the thread and makes the engine on first use. The Voice is shared with the queued work,
 * and that work alone uses its fields, so it needs no lock.
 */
#include "platform/core/SpeechService.h"

#include "platform/core/Logging.h"

#include <QFile>
#include <QLocale>
#include <QTextToSpeech>
#include <QThread>

#include <algorithm>

namespace kivo {

namespace {

QLocale localeFor(const QString& language)
{
    // The match is exact: "fr" gives French, while "fr-BE" falls back to English.
    static const QStringList known{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("nl"),
                                   QStringLiteral("de")};
    return QLocale(known.contains(language) ? language : QStringLiteral("en"));
}

}  // namespace

// What the speech thread keeps: the engine and the language it speaks.
struct SpeechService::Voice {
    std::unique_ptr<QTextToSpeech> engine;
    QString language;
};

SpeechService::SpeechService(const QString& outputFile, QObject* parent)
    : QObject(parent), outputFile_(outputFile), voice_(std::make_shared<Voice>())
{
}

SpeechService::~SpeechService()
{
    if (!thread_) {
        return;
    }
    std::shared_ptr<Voice> voice = voice_;
    // The work holds the Voice through a shared pointer rather than through `this`, so work that
    // outlasts this object still has a live Voice.
    QMetaObject::invokeMethod(worker_, [voice] { voice->engine.reset(); });
    QObject* worker = worker_;
    QMetaObject::invokeMethod(worker_, [worker] { delete worker; });
    thread_->quit();
    // Destroying a QThread that is still running aborts the process, so ownership is given up when
    // the wait runs out.
    if (!thread_->wait(2000)) {
        // The engine hangs in its daemon: the thread is left to the end of
        // the process rather than holding the kiosk up.
        qCWarning(lcApp, "the speech engine did not stop in time");
        (void)thread_.release();
    }
}

void SpeechService::onSpeechThread(std::function<void(Voice&)> work)
{
    if (!thread_) {
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("speech"));
        // moveToThread() refuses an object that has a parent, so the worker gets none. Its thread
        // decides where the queued calls run.
        worker_ = new QObject;
        worker_->moveToThread(thread_.get());
        thread_->start();
    }
    std::shared_ptr<Voice> voice = voice_;
    QMetaObject::invokeMethod(worker_, [voice, work = std::move(work)] {
        // An engine in the error state is kept too, so later texts neither build it again nor
        // repeat the warning.
        if (!voice->engine) {
            // speech-dispatcher first: it carries the espeak-ng voices of
            // every language; the platform's default engine otherwise.
            const QStringList engines = QTextToSpeech::availableEngines();
            voice->engine = std::make_unique<QTextToSpeech>(
                engines.contains(QStringLiteral("speechd")) ? QStringLiteral("speechd") : QString());
            if (voice->engine->state() == QTextToSpeech::Error) {
                qCWarning(lcApp, "speech is not available");
            }
        }
        work(*voice);
    });
}

void SpeechService::say(const QString& text, const QString& language, SpeechRecord record)
{
    QString line = text.simplified();
    if (line.isEmpty()) {
        return;
    }
    const QLocale locale = localeFor(language);
    lastText_ = record == SpeechRecord::Private ? QStringLiteral("(private)") : line;
    if (!outputFile_.isEmpty()) {
        QFile file(outputFile_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            qCWarning(lcApp, "cannot write the speech file");
            return;
        }
        // "Bonjour\nmadame" in "fr" has the locale name "fr_FR" and is written as "fr<TAB>Bonjour
        // madame".
        file.write(QStringLiteral("%1\t%2\n").arg(locale.name().left(2), lastText_).toUtf8());
        return;
    }
    // Copied here so that the speech thread never reads the member; a later setVolume() applies
    // from the next text on.
    const double volume = volume_;
    onSpeechThread([line, locale, volume](Voice& voice) {
        // The language is empty at first, so the first text sets the locale.
        if (voice.language != locale.name()) {
            voice.language = locale.name();
            voice.engine->setLocale(locale);
        }
        voice.engine->setVolume(volume);
        voice.engine->stop();
        voice.engine->say(line);
    });
}

void SpeechService::stop()
{
    // Without a thread nothing was spoken, and stopping must not start an engine.
    if (thread_) {
        onSpeechThread([](Voice& voice) { voice.engine->stop(); });
    }
}

void SpeechService::setVolume(double volume)
{
    volume_ = std::clamp(volume, 0.0, 1.0);
}

}  // namespace kivo
