#pragma once

// The resident size of a running process, as the kiosk benchmark and the
// soak measure the kiosk from outside.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kivo::bench {

// The resident size of process `pid` in KiB (VmRSS of /proc/PID/status); -1
// when it cannot be read.
inline long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

}  // namespace kivo::bench
