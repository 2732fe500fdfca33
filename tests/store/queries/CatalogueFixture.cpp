/*
 * Gives each test a scratch environment in English and a catalogue of its own, written at the path
 * the database helper opens.
 */
#include "tests/store/queries/CatalogueFixture.h"

#include "platform/core/LanguageUtil.h"
#include "platform/core/UserDefaults.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"

namespace kivo::test {

void CatalogueTest::SetUp()
{
    ScratchEnvironment::SetUp();
    UserDefaults::standard().setObject(DeviceManager::kV3UpdateCompleteKey, QStringLiteral("done"));
    setUserLanguage(QStringLiteral("en"));
}

void CatalogueTest::loadCatalogue(const QString& rows)
{
    // Closed before the file is written, so this connection does not hold the old catalogue while
    // it is replaced.
    DatabaseHelper::sharedInstance().closeDatabase();
    writeCatalogue(catalogueFile(), rows);
}

void CatalogueTest::setUserLanguage(const QString& code)
{
    LanguageUtil::setUserLanguage(code);
}

QString CatalogueTest::catalogueFile() const
{
    return DatabaseHelper::databasePath();
}

}  // namespace kivo::test
