#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTextToSpeech;

namespace kivo {

// Speaks texts for a customer who cannot read the screen. Each text is said
// in a language ("en", "fr", "nl", "de"; others speak English) and cuts off
// whatever was still being said, so speech follows the customer's keys.
//
// The speech goes to Qt's text-to-speech engine on speech-dispatcher, which
// plays it on the audio device a headset plugs into, with the espeak-ng voice
// of the language. Given an output file instead, every text is appended to
// it as one line, "LANGUAGE<TAB>TEXT", and nothing is heard: tests and demos
// check the speech that way. Line breaks inside a text become spaces.
//
// Ownership: owns its engine (made on the first text) and its output file.
// Threads: main thread only.
class SpeechService : public QObject {
    Q_OBJECT
public:
    // `outputFile` empty: speak aloud.
    explicit SpeechService(const QString& outputFile = {}, QObject* parent = nullptr);
    ~SpeechService() override;

    void say(const QString& text, const QString& language);
    void stop();

    // The volume from 0 to 1 (0.8 at first); changes are clamped.
    double volume() const { return volume_; }
    void setVolume(double volume);

    QString lastText() const { return lastText_; }
    QString outputFile() const { return outputFile_; }

    // The engine's voices for a language's locale, by name (empty when
    // speaking to a file or when the engine has none).
    QStringList voicesFor(const QString& language);

private:
    QTextToSpeech* engine();
    void chooseVoice(const QString& language);

    QString outputFile_;
    std::unique_ptr<QTextToSpeech> engine_;
    QString engineLanguage_;
    QString lastText_;
    double volume_ = 0.8;
};

}  // namespace kivo
