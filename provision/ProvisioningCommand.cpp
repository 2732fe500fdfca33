/*
 * Reads one line holding a secret and hands it to the caller's store function, then turns the
 * outcome into an exit status: 0 when stored, 1 with the error on stderr. A terminal gets a prompt
 * and no echo; input from a pipe or file is read without either.
 */
#include "provision/ProvisioningCommand.h"

#include <termios.h>
#include <unistd.h>

#include <string>

namespace kivo {

namespace {

// Switches terminal echo off for its life when `fd` is a terminal.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd)
    {
        if (isatty(fd_) != 0 && tcgetattr(fd_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also discards input typed but not yet read. active_ records that the
            // settings were changed, so the destructor restores them only then.
            active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (active_) {
            tcsetattr(fd_, TCSAFLUSH, &saved_);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool active() const { return active_; }

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

QString readLine(std::FILE* input)
{
    std::string line;
    // A secret is a short line; anything past 4096 bytes is not one.
    for (int c = std::fgetc(input); c != EOF && c != '\n' && line.size() < 4096; c = std::fgetc(input)) {
        line.push_back(static_cast<char>(c));
    }
    // Lines ending in CR LF would otherwise leave the CR in the secret.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace

QString readSecretLine(std::FILE* input, const char* prompt)
{
    // Echo goes off before the prompt appears and comes back when this object leaves scope.
    EchoOff echoOff(fileno(input));
    if (echoOff.active()) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
    }
    const QString line = readLine(input);
    if (echoOff.active()) {
        // The typed Enter was not echoed, so the line is ended here.
        std::fputs("\n", stderr);
    }
    return line;
}

int runProvisioningCommand(std::FILE* input, const char* prompt, const StoreSecret& store, const char* stored)
{
    const QString secret = readSecretLine(input, prompt);
    QString error;
    if (!store(secret, error)) {
        std::fprintf(stderr, "kivo: %s\n", qUtf8Printable(error));
        return 1;
    }
    std::fprintf(stderr, "kivo: %s\n", stored);
    return 0;
}

}  // namespace kivo
