#include "platform/core/LanguageUtil.h"

#include "platform/core/UserDefaults.h"

#include <QMutex>
#include <QStringList>

namespace kivo {

namespace {
QMutex gProcessLanguageMutex;
QString gProcessLanguage;
}  // namespace

void LanguageUtil::setProcessLanguage(const QString& code)
{
    QMutexLocker lock(&gProcessLanguageMutex);
    gProcessLanguage = code;
}

QString LanguageUtil::userLanguage()
{
    {
        QMutexLocker lock(&gProcessLanguageMutex);
        if (!gProcessLanguage.isNull()) {
            return gProcessLanguage;
        }
    }
    const QStringList languages = UserDefaults::standard().stringListForKey(UserDefaults::kLanguagesKey);
    if (languages.isEmpty()) {
        return QStringLiteral("en");
    }
    const QString& first = languages.first();
    return first.size() > 2 ? first.left(2) : first;
}

void LanguageUtil::setUserLanguage(const QString& code)
{
    auto& defaults = UserDefaults::standard();
    defaults.setObject(UserDefaults::kLanguagesKey, QStringList{code});
    defaults.synchronize();
}

LanguageUtil::Column LanguageUtil::columnForLanguage(const QString& code)
{
    if (code == QLatin1String("fr")) {
        return Column::French;
    }
    if (code == QLatin1String("nl")) {
        return Column::Dutch;
    }
    if (code == QLatin1String("de")) {
        return Column::German;
    }
    return Column::Base;
}

QString LanguageUtil::chooseText(const QString& code, const QString& base, const QString& fr, const QString& nl,
                                 const QString& de)
{
    switch (columnForLanguage(code)) {
    case Column::French:
        return fr;
    case Column::Dutch:
        return nl;
    case Column::German:
        return de;
    case Column::Base:
        break;
    }
    return base;
}

}  // namespace kivo
