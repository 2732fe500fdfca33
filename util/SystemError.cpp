#include "util/SystemError.h"

#include <cstring>

namespace kivo {

namespace {

// GNU's strerror_r returns the text, which need not be in the buffer; the
// POSIX one returns a status and fills the buffer. Either is read here.
[[maybe_unused]] const char* errorText(const char* text, const char* /*buffer*/)
{
    return text;
}

[[maybe_unused]] const char* errorText(int status, const char* buffer)
{
    return status == 0 ? buffer : nullptr;
}

}  // namespace

QString systemErrorText(int code)
{
    char buffer[256] = {};
    if (const char* text = errorText(::strerror_r(code, buffer, sizeof buffer), buffer)) {
        return QString::fromLocal8Bit(text);
    }
    return QStringLiteral("error %1").arg(code);
}

}  // namespace kivo
