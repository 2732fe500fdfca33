#include "platform/core/SpeechService.h"

#include "platform/core/Logging.h"

#include <QFile>
#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>

namespace kivo {

namespace {

QLocale localeFor(const QString& language)
{
    static const QStringList known{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("nl"),
                                   QStringLiteral("de")};
    return QLocale(known.contains(language) ? language : QStringLiteral("en"));
}

}  // namespace

SpeechService::SpeechService(const QString& outputFile, QObject* parent) : QObject(parent), outputFile_(outputFile) {}

SpeechService::~SpeechService() = default;

void SpeechService::say(const QString& text, const QString& language)
{
    QString line = text.simplified();
    if (line.isEmpty()) {
        return;
    }
    lastText_ = line;
    if (!outputFile_.isEmpty()) {
        QFile file(outputFile_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            qCWarning(lcApp, "cannot write the speech file");
            return;
        }
        file.write(QStringLiteral("%1\t%2\n").arg(localeFor(language).name().left(2), line).toUtf8());
        return;
    }
    if (QTextToSpeech* speech = engine()) {
        chooseVoice(language);
        speech->stop();
        speech->say(line);
    }
}

void SpeechService::stop()
{
    if (engine_) {
        engine_->stop();
    }
}

void SpeechService::setVolume(double volume)
{
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (engine_) {
        engine_->setVolume(volume_);
    }
}

QStringList SpeechService::voicesFor(const QString& language)
{
    QStringList names;
    if (!outputFile_.isEmpty()) {
        return names;
    }
    if (QTextToSpeech* speech = engine()) {
        chooseVoice(language);
        for (const QVoice& voice : speech->availableVoices()) {
            names.append(voice.name());
        }
    }
    return names;
}

QTextToSpeech* SpeechService::engine()
{
    if (!engine_) {
        // speech-dispatcher first: it carries the espeak-ng voices of every
        // language; the platform's default engine otherwise.
        const QStringList engines = QTextToSpeech::availableEngines();
        const QString name = engines.contains(QStringLiteral("speechd")) ? QStringLiteral("speechd") : QString();
        engine_ = std::make_unique<QTextToSpeech>(name);
        if (engine_->state() == QTextToSpeech::Error) {
            qCWarning(lcApp, "speech is not available: %s", qPrintable(engine_->errorString()));
        }
        engine_->setVolume(volume_);
    }
    return engine_.get();
}

void SpeechService::chooseVoice(const QString& language)
{
    if (language == engineLanguage_ || !engine_) {
        return;
    }
    engineLanguage_ = language;
    engine_->setLocale(localeFor(language));
}

}  // namespace kivo
