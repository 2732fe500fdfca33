#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace kivo {

// Speaks texts for a customer who cannot read the screen. Each text is said
// in a language ("en", "fr", "nl", "de"; others speak English) and cuts off
// whatever was still being said, so speech follows the customer's keys.
//
// The speech goes to Qt's text-to-speech engine on speech-dispatcher, which
// plays it on the audio device a headset plugs into, with the espeak-ng voice
// of the language. Given an output file instead, every text is appended to
// it as one line, "LANGUAGE<TAB>TEXT", and nothing is heard: tests and demos
// check the speech that way. Line breaks inside a text become spaces. A
// text marked private (a key of the staff PIN pad, whose order would give the
// PIN away) is still said aloud, but the file records "(private)" for it.
//
// The engine lives on a thread of its own: reaching speech-dispatcher can
// take long or hang (no daemon, no audio), and the screens must not wait for
// it. Texts are handed to that thread in order.
//
// Ownership: owns its speech thread and the engine on it (made with the
// first text), and its output file.
// Threads: main thread only; the engine is used only on its own thread.
enum class SpeechRecord { Recorded, Private };

class SpeechService : public QObject {
    Q_OBJECT
public:
    // `outputFile` empty: speak aloud.
    explicit SpeechService(const QString& outputFile = {}, QObject* parent = nullptr);
    ~SpeechService() override;

    void say(const QString& text, const QString& language, SpeechRecord record = SpeechRecord::Recorded);
    void stop();

    // The volume from 0 to 1 (0.8 at first); changes are clamped.
    double volume() const { return volume_; }
    void setVolume(double volume);

    QString lastText() const { return lastText_; }
    QString outputFile() const { return outputFile_; }

private:
    struct Voice;
    void onSpeechThread(std::function<void(Voice&)> work);

    QString outputFile_;
    std::unique_ptr<QThread> thread_;
    QObject* worker_ = nullptr;  // lives on thread_
    std::shared_ptr<Voice> voice_;
    QString lastText_;
    double volume_ = 0.8;
};

}  // namespace kivo
