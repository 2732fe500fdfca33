#include "platform/core/SharedLibrary.h"

#include "platform/core/Logging.h"

#include <dlfcn.h>

namespace kivo {

namespace {

QString lastLoaderError()
{
    // glibc keeps dlerror()'s text per thread, so this is safe on any thread.
    const char* text = dlerror();  // NOLINT(concurrency-mt-unsafe)
    return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname)
{
    // Bound at once and kept to itself: a missing symbol shows here, not in
    // the middle of a transfer, and its names do not mix with the program's.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        error_ = lastLoaderError();
    }
}

void* SharedLibrary::symbol(const char* name)
{
    if (handle_ == nullptr) {
        return nullptr;
    }
    void* entry = dlsym(handle_, name);
    if (entry == nullptr && error_.isEmpty()) {
        error_ = QStringLiteral("%1 has no %2").arg(QString::fromLatin1(soname_), QString::fromLatin1(name));
    }
    return entry;
}

void reportUnavailableLibrary(const char* feature, const QString& why)
{
    qCWarning(lcPlatform, "%s cannot work: %s", feature, qUtf8Printable(why));
}

}  // namespace kivo
