/*
 * Ties a service to the statement cache it is given, and finalizes that cache's statements on
 * database shutdown, on destruction or on request. The cache can be shared, so closing through one
 * service also drops statements that others prepared.
 */
#include "store/QueryService.h"

#include "platform/core/LanguageUtil.h"
#include "store/Notifications.h"

namespace kivo {

QueryService::QueryService(StatementCache& cache) : cache_(&cache)
{
    observer_ = ObserverToken(NotificationCenter::defaultCenter().addObserver(
        kDatabaseShutdownNotification, [this](const QVariant&) { closeStatements(); }));
}

QueryService::~QueryService()
{
    // Unregister first, as the callback holds this object's pointer.
    observer_.reset();
    closeStatements();
}

void QueryService::closeStatements()
{
    cache_->closeAll();
}

Statement QueryService::languageStatement(int firstSlot, const QString& language, const LanguageTexts& texts)
{
    int index = 0;
    const char* sql = texts.base;
    switch (LanguageUtil::columnForLanguage(language)) {
    case LanguageUtil::Column::French:
        index = 1;
        sql = texts.french;
        break;
    case LanguageUtil::Column::Dutch:
        index = 2;
        sql = texts.dutch;
        break;
    case LanguageUtil::Column::German:
        index = 3;
        sql = texts.german;
        break;
    case LanguageUtil::Column::Base:
        break;
    }
    // With firstSlot 4 and French, slot 5 is used and 4, 6 and 7 are closed.
    for (int other = 0; other < 4; ++other) {
        if (other != index) {
            closeStatement(firstSlot + other);
        }
    }
    return statement(firstSlot + index, sql);
}

}  // namespace kivo
