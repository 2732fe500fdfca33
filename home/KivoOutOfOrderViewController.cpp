/*
 * Shows a dark page with one centred label that repeats a title and a request in several
 * languages. loadView() takes the codes from languages() and writes one paragraph for each into
 * the label. The text is set while the view loads, and nothing here rebuilds it afterwards.
 */
#include "home/KivoOutOfOrderViewController.h"

#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/ui/ConstraintLayout.h"
#include "platform/ui/NavigationController.h"
#include "screenbase/KioskServices.h"
#include "screenbase/Labels.h"
#include "util/Fonts.h"

#include <QVBoxLayout>

namespace kivo {

KivoOutOfOrderViewController::KivoOutOfOrderViewController(KioskServices& services, QObject* parent)
    : ViewController(parent), services_(services)
{
}

QStringList KivoOutOfOrderViewController::languages() const
{
    // The overlay could not be read, so the shop defaults' languages are the
    // shop's best known ones; English when they name none with a table.
    QStringList codes;
    const QStringList tables = Bundle::localizations();
    // Keeps the configured order and skips codes without a string table and repeats: with tables
    // for en and fr, the list fr, xx, fr, en gives fr, en. A missing value reads as an empty list.
    for (const QVariant& entry : services_.configurationValue(Configuration::kLanguages).toList()) {
        const QString code = entry.toString();
        if (tables.contains(code) && !codes.contains(code)) {
            codes.append(code);
        }
    }
    return codes.isEmpty() ? QStringList{QStringLiteral("en")} : codes;
}

void KivoOutOfOrderViewController::loadView()
{
    QWidget* root = makeFilledView(QStringLiteral("view"), QColor(0x0d, 0x0d, 0x0f));
    messageLabel_ =
        makePaletteLabel(root, QStringLiteral("outOfOrderLabel"), Fonts::helveticaNeueLight(20), QColor(0xf6, 0xf1, 0xea));
    messageLabel_->setAlignment(Qt::AlignCenter);
    messageLabel_->setWordWrap(true);
    messageLabel_->setTextFormat(Qt::RichText);
    QString text;
    for (const QString& code : languages()) {
        // Both texts go into one arg() call, so a "%2" inside a title is not taken for a
        // placeholder. They are escaped because the label reads its text as HTML.
        text += QStringLiteral("<p style=\"margin-bottom:28px\"><b style=\"font-size:30px\">%1</b><br>%2</p>")
                    .arg(Bundle::localizedStringForKeyInLanguage(QStringLiteral("out_of_order.title"), code).toHtmlEscaped(),
                         Bundle::localizedStringForKeyInLanguage(QStringLiteral("out_of_order.body"), code).toHtmlEscaped());
    }
    messageLabel_->setText(text);
    setView(root);
    ConstraintLayout* layout = ConstraintLayout::of(root);
    // The bracketed name repeats the one given to the label above; change them together.
    layout->addConstraints(QStringLiteral("H:|-120-[outOfOrderLabel]-120-|"));
    layout->addConstraints(QStringLiteral("V:|-60-[outOfOrderLabel]-60-|"));
}

void KivoOutOfOrderViewController::viewWillAppear(Animated animated)
{
    ViewController::viewWillAppear(animated);
    // Null when the page is not inside a navigation stack.
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, animated);
    }
}

}  // namespace kivo
