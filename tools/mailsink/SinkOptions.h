#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace kivo::mailsink {

// Ways the sink can be told to misbehave, for tests and demos.
enum class Fault {
    None,
    RefuseRecipient,  // every RCPT is answered 550
    RejectMessage,    // the message is read, then refused with 554
    DropAtData,       // the message is read, then the connection is closed without an answer
    Silent,           // connections are accepted and never answered
    HangAfterAccept,  // the message is accepted, then nothing more is answered (QUIT hangs)
};

struct SinkOptions {
    std::string host = "127.0.0.1";
    int port = 2525;  // 0: any free port
    // Where every accepted message is written as an .eml file (owner-only);
    // empty keeps them in memory only.
    QString folder;
    Fault fault = Fault::None;
    // Every RCPT is answered with this reply ("554 5.7.1 relay denied",
    // "450 4.2.1 try later") instead of being taken; empty takes them.
    QByteArray recipientReply;
    // The final reply to a message comes this late.
    int acceptDelayMs = 0;
    // With a password, a sender must log in (AUTH PLAIN or LOGIN) as `user`
    // with it before MAIL is taken.
    QString user;
    QString password;
};

// Parses the command line of kivo-mailsink (arguments after the program name).
bool parseOptions(const QStringList& arguments, SinkOptions& options, QString& error, bool& help);
QString usage();

}  // namespace kivo::mailsink
