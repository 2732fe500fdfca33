/*
 * Fills the storyboard with names only: a screen class is filed under an identifier, and a segue
 * ties a source controller's class name and a segue identifier to the identifier of its
 * destination. Because destinations are plain strings, a segue can be registered before its target
 * screen exists.
 */
#include "shell/ShellStoryboard.h"

#include "home/KivoHomeViewController.h"
#include "home/KivoIntroViewController.h"
#include "home/KivoOutOfOrderViewController.h"
#include "platform/ui/Storyboard.h"
#include "screenbase/KioskServices.h"

namespace kivo {

void registerShellScreens(KioskServices& services)
{
    services.registerScreen<KivoIntroViewController>(QStringLiteral("intro_view"));
    services.registerScreen<KivoHomeViewController>(QStringLiteral("home_view"));
    services.registerScreen<KivoOutOfOrderViewController>(QStringLiteral("out_of_order_view"));
    Storyboard* storyboard = &services.storyboard();

    // The segue name is the intro controller's own constant; the home screen's three are literals,
    // so renaming one means editing it here too.
    storyboard->registerSegue(QStringLiteral("KivoIntroViewController"), KivoIntroViewController::kHomeSegue,
                              QStringLiteral("home_view"));
    storyboard->registerSegue(QStringLiteral("KivoHomeViewController"), QStringLiteral("show_search_segue"),
                              QStringLiteral("search_view"));
    storyboard->registerSegue(QStringLiteral("KivoHomeViewController"), QStringLiteral("show_wheel_segue"),
                              QStringLiteral("wheel_view"));
    storyboard->registerSegue(QStringLiteral("KivoHomeViewController"), QStringLiteral("show_style_segue"),
                              QStringLiteral("style_view"));
}

}  // namespace kivo
