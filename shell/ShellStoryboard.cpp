#include "shell/ShellStoryboard.h"

#include "home/KivoHomeViewController.h"
#include "home/KivoIntroViewController.h"
#include "home/KivoOutOfOrderViewController.h"
#include "platform/ui/Storyboard.h"

namespace kivo {

void registerShellScreens(Storyboard* storyboard)
{
    storyboard->registerScreen<KivoIntroViewController>(QStringLiteral("intro_view"));
    storyboard->registerScreen<KivoHomeViewController>(QStringLiteral("home_view"));
    storyboard->registerScreen<KivoOutOfOrderViewController>(QStringLiteral("out_of_order_view"));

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
