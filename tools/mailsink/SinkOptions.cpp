/*
 * Turns the argument list of the mail sink into a SinkOptions, and holds the help text beside it.
 * parseOptions() walks the list once from left to right and writes each value straight into the
 * caller's struct, so options not given keep their defaults and a repeated one takes its last
 * value. The first bad argument ends the walk with false and a message in error; fields set before
 * it stay changed.
 */
#include "tools/mailsink/SinkOptions.h"

#include <QFile>
#include <QRegularExpression>

namespace kivo::mailsink {

QString usage()
{
    // The defaults quoted here repeat the initial values in SinkOptions, so the two have to change
    // together.
    return QStringLiteral(
        "Usage: kivo-mailsink [options]\n"
        "  --host ADDRESS        IPv4 address to listen on (default 127.0.0.1)\n"
        "  --port N              port (default 2525; 0 picks a free one)\n"
        "  --folder DIR          write every message there as an .eml file\n"
        "  --user NAME           with --password-file: the login senders must use\n"
        "  --password-file FILE  the password of that login (first line)\n"
        "  --fault NAME          refuse-recipient, reject-message, drop-at-data, silent or\n"
        "                        hang-after-accept\n"
        "  --rcpt-reply REPLY    answer every RCPT with REPLY (\"554 5.7.1 relay denied\")\n"
        "  --accept-after MS     give the final reply to a message MS milliseconds late\n"
        "  --help                this text\n");
}

bool parseOptions(const QStringList& arguments, SinkOptions& options, QString& error, bool& help)
{
    help = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // Takes the argument after the option and moves i onto it, so the loop does not read the
        // value as an option. A missing or empty argument fails before out is touched.
        auto value = [&](QString& out) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                error = QStringLiteral("%1 needs a value").arg(arg);
                return false;
            }
            out = arguments.at(++i);
            return true;
        };
        QString text;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Help ends the walk at once with success; the arguments after it are not checked.
            help = true;
            return true;
        } else if (arg == QLatin1String("--host")) {
            if (!value(text)) {
                return false;
            }
            options.host = text.toStdString();
        } else if (arg == QLatin1String("--port")) {
            if (!value(text)) {
                return false;
            }
            bool ok = false;
            // toInt() gives 0 when it fails, and 0 is a valid choice here, so only ok tells a bad
            // number from a request for a free port. The upper bound matters because start()
            // narrows the port to 16 bits, where 65536 would become 0.
            options.port = text.toInt(&ok);
            if (!ok || options.port < 0 || options.port > 65535) {
                error = QStringLiteral("--port wants a number from 0 to 65535");
                return false;
            }
        } else if (arg == QLatin1String("--folder")) {
            if (!value(options.folder)) {
                return false;
            }
        } else if (arg == QLatin1String("--user")) {
            if (!value(options.user)) {
                return false;
            }
        } else if (arg == QLatin1String("--password-file")) {
            if (!value(text)) {
                return false;
            }
            QFile file(text);
            if (!file.open(QIODevice::ReadOnly)) {
                error = QStringLiteral("cannot read %1").arg(text);
                return false;
            }
            // Only carriage returns and line feeds are dropped, so spaces at either end of the
            // password count.
            options.password = QString::fromUtf8(file.readLine()).remove(u'\r').remove(u'\n');
        } else if (arg == QLatin1String("--fault")) {
            if (!value(text)) {
                return false;
            }
            if (text == QLatin1String("refuse-recipient")) {
                options.fault = Fault::RefuseRecipient;
            } else if (text == QLatin1String("reject-message")) {
                options.fault = Fault::RejectMessage;
            } else if (text == QLatin1String("drop-at-data")) {
                options.fault = Fault::DropAtData;
            } else if (text == QLatin1String("silent")) {
                options.fault = Fault::Silent;
            } else if (text == QLatin1String("hang-after-accept")) {
                options.fault = Fault::HangAfterAccept;
            } else {
                error = QStringLiteral("unknown fault %1").arg(text);
                return false;
            }
        } else if (arg == QLatin1String("--rcpt-reply")) {
            // A 2xx reply is refused because serve() sends this text without recording the
            // recipient: "250 ok" would promise a delivery that never follows.
            static const QRegularExpression reply(QStringLiteral("^[45]\\d\\d [^\\r\\n]*$"));
            if (!value(text)) {
                return false;
            }
            if (!reply.match(text).hasMatch()) {
                error = QStringLiteral("--rcpt-reply needs a 4xx or 5xx reply on one line");
                return false;
            }
            options.recipientReply = text.toUtf8();
        } else if (arg == QLatin1String("--accept-after")) {
            bool ok = false;
            // The comma expression parses first and then yields !ok, so the sign is tested only on
            // a number that was read. A missing value ends here too, and its message replaces the
            // one from value().
            if (!value(text) || (options.acceptDelayMs = text.toInt(&ok), !ok) || options.acceptDelayMs < 0) {
                error = QStringLiteral("--accept-after needs a number of milliseconds");
                return false;
            }
        } else {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
    }
    return true;
}

}  // namespace kivo::mailsink
