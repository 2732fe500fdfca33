#include "provision/TokenProvisioning.h"

#include "provision/ProvisioningCommand.h"
#include "platform/core/MatomoAnalyticsTracker.h"
#include "platform/core/UserDefaults.h"
#include "store/DeviceManager.h"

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
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace

QString TokenProvisioning::readToken(std::FILE* input)
{
    return readLine(input).trimmed();
}

QString TokenProvisioning::readSecretLine(std::FILE* input, const char* prompt)
{
    EchoOff echoOff(fileno(input));
    if (echoOff.active()) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
    }
    const QString line = readLine(input);
    if (echoOff.active()) {
        std::fputs("\n", stderr);
    }
    return line;
}

bool TokenProvisioning::storeToken(const QString& token, QString& error, Token which)
{
    const QString key = which == Token::Analytics ? MatomoAnalyticsTracker::kTokenKey : DeviceManager::kTokenKey;
    if (token.isEmpty()) {
        error = QStringLiteral("no token on standard input; nothing stored");
        return false;
    }
    UserDefaults& defaults = UserDefaults::standard();
    // One write: a failure is logged once by the settings and reported here.
    if (!defaults.setObject(key, token) || defaults.stringForKey(key) != token) {
        error = QStringLiteral("the token could not be written to the settings file");
        return false;
    }
    return true;
}

int TokenProvisioning::run(std::FILE* input, Token which)
{
    // A token never has white space at its ends, so the line is trimmed before it is kept.
    return runProvisioningCommand(
        input, which == Token::Analytics ? "Analytics token: " : "Catalogue-service token: ",
        [which](const QString& line, QString& error) { return storeToken(line.trimmed(), error, which); },
        "token stored");
}

}  // namespace kivo
