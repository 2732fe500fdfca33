// What the keypad reaches: a panel that covers one screen's view and keeps
// its touches is the scope, with the on-screen keyboard that types into it,
// and nothing of the screen behind it.
#include "platform/core/LanguageUtil.h"
#include "platform/ui/FocusOrder.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchShield.h"
#include "platform/ui/Window.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kivo {
namespace {

TEST(FocusOrderTest, APanelOverAScreenIsTheScopeWithTheKeyboardThatTypesIntoIt)
{
    LanguageUtil::setProcessLanguage(QStringLiteral("en"));
    auto window = std::make_unique<Window>();
    QWidget* canvas = window->canvas();
    // A screen below the bar, with a button and a search field of its own.
    auto* screen = new QWidget(canvas);
    screen->setGeometry(0, 64, 1024, 704);
    auto* behind = new QPushButton(QStringLiteral("Behind"), screen);
    behind->setGeometry(40, 40, 160, 44);
    auto* search = new TextField(screen);
    search->setGeometry(240, 40, 400, 44);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // Typing on the screen itself: the keyboard is one of the canvas's elements.
    search->becomeFirstResponder();
    EXPECT_EQ(FocusOrder::scope(canvas), canvas);
    QList<QWidget*> elements = FocusOrder::elements(canvas, canvas);
    EXPECT_TRUE(elements.contains(behind));
    ASSERT_NE(Keyboard::existingFor(canvas), nullptr);
    EXPECT_TRUE(elements.contains(Keyboard::existingFor(canvas)));

    // A shield over part of the screen only is no scope.
    auto* badge = new TouchShield(QStringLiteral("badge"), screen);
    badge->setGeometry(700, 40, 100, 100);
    badge->show();
    EXPECT_EQ(FocusOrder::scope(canvas), canvas);

    // The panel: its field, its button and the keyboard typing into the
    // field, in reading order; the screen's button and field are behind it.
    auto* panel = new TouchShield(QStringLiteral("panel"), screen);
    panel->setGeometry(screen->rect());
    auto* field = new TextField(panel);
    field->setGeometry(240, 150, 400, 44);
    auto* send = new QPushButton(QStringLiteral("Send"), panel);
    send->setGeometry(500, 240, 140, 44);
    panel->show();
    field->becomeFirstResponder();
    EXPECT_EQ(FocusOrder::scope(canvas), panel);
    Keyboard* keyboard = Keyboard::existingFor(canvas);
    EXPECT_EQ(FocusOrder::elements(panel, canvas), (QList<QWidget*>{field, send, keyboard}));

    // Its keyboard put away, the panel keeps only its own elements.
    field->resignFirstResponder();
    EXPECT_EQ(FocusOrder::elements(panel, canvas), (QList<QWidget*>{field, send}));

    // Gone, the screen is the scope again.
    panel->hide();
    EXPECT_EQ(FocusOrder::scope(canvas), canvas);
    EXPECT_TRUE(FocusOrder::elements(canvas, canvas).contains(behind));
    window.reset();
    LanguageUtil::setProcessLanguage({});
}

}  // namespace
}  // namespace kivo
