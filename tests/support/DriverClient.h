#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace kivo::test {

// Starts the kiosk program on the offscreen platform with its documents in
// FOLDER/documents and its configuration in FOLDER/etc.
inline void startKiosk(QProcess* process, const QString& program, const QString& folder,
                       const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KIVO_DATA_DIR"), folder + QStringLiteral("/documents"));
    env.insert(QStringLiteral("KIVO_CONFIG_DIR"), folder + QStringLiteral("/etc"));
    process->setProcessEnvironment(env);
    process->start(program, arguments);
}

// Sends one command to a `kivo --drive` process and reads its one-line
// answer; a missing or malformed answer fails the test.
inline QJsonObject sendCommand(QProcess* process, const QString& command, int timeoutMs = 10000)
{
    process->write(command.toUtf8() + "\n");
    process->waitForBytesWritten(2000);
    while (!process->canReadLine()) {
        if (!process->waitForReadyRead(timeoutMs)) {
            ADD_FAILURE() << "no answer to " << command.toStdString();
            return {};
        }
    }
    const QByteArray line = process->readLine();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    return document.object();
}

// The view of that object name in a dump; empty when none shows.
inline QJsonObject viewNamed(const QJsonObject& dump, const QString& name)
{
    for (const QJsonValue view : dump[QStringLiteral("views")].toArray()) {
        if (view.toObject()[QStringLiteral("name")].toString() == name) {
            return view.toObject();
        }
    }
    return {};
}

}  // namespace kivo::test
