// The customer's way through the whole kiosk, driven as the remote driver
// drives it: pick a language, open "match my favourite", type on the
// on-screen keys by their names, and reach a details page or, for a
// fragrance the shop does not stock, the not-stocked page.
#include "home/KivoHomeViewController.h"
#include "home/KivoIntroViewController.h"
#include "driver/RemoteDriver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "presentation/KivoFragranceDetailsViewController.h"
#include "presentation/KivoNotStockedViewController.h"
#include "search/KivoSearchViewController.h"
#include "tests/app/ShellTestSupport.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// "Rose Absolue" is stocked; "Rose Perdue" is not, and has four
// recommendations of its own gender.
const char* kFlowRows = R"SQL(
INSERT INTO brand (id, name) VALUES (10, 'Maison Lumière');
INSERT INTO family (id, name, fr_name) VALUES (5, 'Floral', 'Floral');
INSERT INTO fragrance (id, name, fr_name, brand_id, brand_name, gender_id, family_id, eng_search, brand_search, stocked)
VALUES
  (1, 'Rose Absolue', 'Rose Absolue', 10, 'Maison Lumière', 1, 5, 'ROSE ABSOLUE', 'MAISON LUMIERE', 1),
  (2, 'Rose Perdue', 'Rose Perdue', 10, 'Maison Lumière', 1, 5, 'ROSE PERDUE', 'MAISON LUMIERE', 0),
  (3, 'Iris', 'Iris', 10, 'Maison Lumière', 1, 5, 'IRIS', 'MAISON LUMIERE', 1),
  (4, 'Jasmin', 'Jasmin', 10, 'Maison Lumière', 1, 5, 'JASMIN', 'MAISON LUMIERE', 1),
  (5, 'Lilas', 'Lilas', 10, 'Maison Lumière', 1, 5, 'LILAS', 'MAISON LUMIERE', 1),
  (6, 'Mimosa', 'Mimosa', 10, 'Maison Lumière', 1, 5, 'MIMOSA', 'MAISON LUMIERE', 1);
INSERT INTO recommendation (parent_fragrance_id, recommendation_fragrance_id, line, priority, gender) VALUES
  (2, 3, 1, 1, 1), (2, 4, 1, 2, 1), (2, 5, 1, 3, 1), (2, 6, 1, 4, 1);
INSERT INTO data_update (id, last_update) VALUES (1, 1766266540);
)SQL";

// Each test starts with the application launched on kFlowRows and a driver bound to its navigation
// controller. A test moves between pages through drive() or by tapping a row of the result list,
// and reads the outcome from the top of navigation_.
class SearchFlowTest : public test::ShellEnvironment {
protected:
    void SetUp() override
    {
        ShellEnvironment::SetUp();
        // The rows are written before launch(), so the application starts with them in place. The
        // driver comes last because it needs the navigation controller that launch() returns.
        writeBundleCatalogue(QString::fromUtf8(kFlowRows));
        navigation_ = launch();
        driver_ = std::make_unique<RemoteDriver>(navigation_, kiosk_->delegate());
    }
    void TearDown() override
    {
        // The driver was built from navigation_ and the kiosk's delegate, so it goes before the
        // base class takes the environment down.
        driver_.reset();
        ShellEnvironment::TearDown();
    }

    // A refused command is recorded with its text and error but does not end the test; the ASSERT
    // on the page reached afterwards does that.
    void drive(const QString& command)
    {
        const QJsonObject answer = driver_->execute(command);
        EXPECT_FALSE(answer.contains(QStringLiteral("error")))
            << command.toStdString() << ": " << answer.value(QStringLiteral("error")).toString().toStdString();
    }

    KivoSearchViewController* search() const
    {
        // The cast gives null when another page is on top, so checking this result for null also
        // checks that the search screen is showing.
        return qobject_cast<KivoSearchViewController*>(navigation_->topViewController());
    }

    // Gives the index in results(), which the test uses as the table row, or -1 when the name is
    // not listed. The search screen must be on top and its list must hold fragrances.
    int rowNamed(const QString& name) const
    {
        for (int i = 0; i < search()->results().size(); ++i) {
            if (std::dynamic_pointer_cast<Fragrance>(search()->results()[i])->name == name) {
                return i;
            }
        }
        return -1;
    }

    NavigationController* navigation_ = nullptr;
    std::unique_ptr<RemoteDriver> driver_;
};

TEST_F(SearchFlowTest, AFrenchCustomerTypesOnTheKeysAndReachesDetailsOrTheNotStockedPage)
{
    drive(QStringLiteral("tap language_%1").arg(KivoIntroViewController::tagForLanguage(QStringLiteral("fr"))));
    drive(QStringLiteral("tap goButton"));
    ASSERT_NE(qobject_cast<KivoHomeViewController*>(navigation_->topViewController()), nullptr);
    drive(QStringLiteral("tap matchButton"));
    ASSERT_NE(search(), nullptr);
    // The same keyboard pointer serves the whole test: visible here, hidden behind the details
    // page, visible again on the way back.
    Keyboard* keyboard = Keyboard::existingFor(search()->searchTextField());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->isVisible());
    EXPECT_EQ(keyboard->language(), QStringLiteral("fr"));

    for (const char* key : {"key_r", "key_o", "key_s"}) {
        drive(QStringLiteral("tap %1").arg(QLatin1String(key)));
    }
    EXPECT_EQ(search()->searchTextField()->text(), QStringLiteral("ros"));
    // "ros" is found in ROSE ABSOLUE and ROSE PERDUE but in none of the other names nor in the
    // brand, so the stocked and the unstocked fragrance are both listed.
    ASSERT_EQ(search()->results().size(), 2);

    // A stocked fragrance opens its details page.
    ASSERT_TRUE(search()->resultsTableView()->tapItem(IndexPath::forRow(rowNamed(QStringLiteral("Rose Absolue")), 0)));
    // The transition is brought to its end before the new top page is examined.
    navigation_->finishAnimations();
    auto* details = qobject_cast<KivoFragranceDetailsViewController*>(navigation_->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->fragrance()->fragranceId, 1);
    EXPECT_FALSE(keyboard->isVisible());

    // Back on the search, the text is kept; one that is not stocked opens
    // the not-stocked page with four alternatives.
    drive(QStringLiteral("tap backButton"));
    navigation_->finishAnimations();
    ASSERT_NE(search(), nullptr);
    EXPECT_EQ(search()->searchTextField()->text(), QStringLiteral("ros"));
    EXPECT_TRUE(keyboard->isVisible());
    ASSERT_TRUE(search()->resultsTableView()->tapItem(IndexPath::forRow(rowNamed(QStringLiteral("Rose Perdue")), 0)));
    navigation_->finishAnimations();
    auto* notStocked = qobject_cast<KivoNotStockedViewController*>(navigation_->topViewController());
    ASSERT_NE(notStocked, nullptr);
    EXPECT_EQ(notStocked->fragrance()->fragranceId, 2);
    // The four recommendations of fragrance 2 are 3, 4, 5 and 6, all stocked and of its gender.
    EXPECT_EQ(notStocked->recommendationCells().size(), 4);
}

}  // namespace
}  // namespace kivo
