#pragma once

#include "screenbase/KivoBaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kivo {

// The intro screen, the bottom of the navigation stack: the retailer's title,
// a short welcome, the start button that opens the home screen, the language
// buttons and a footer with the year. A language button switches the whole
// application's language at once; a double tap on the footer shows the
// version and the catalogue's date, and a press held for three seconds on it
// opens the staff PIN pad.
//
// Ownership: the screen owns its views (children of its view).
//
// Threads: the main thread only, like every widget.
class KivoIntroViewController : public KivoBaseViewController {
    Q_OBJECT
public:
    explicit KivoIntroViewController(KioskServices& services, QObject* parent = nullptr);
    ~KivoIntroViewController() override;

    void configureView() override;
    void addHomeButton() override;
    QPushButton* addLanguageButton(const QString& image, int tag);
    void selectLanguage(QObject* sender);
    void showAppDetails();
    // A press held for kStaffPressMs on the footer: the staff PIN pad, when
    // a staff PIN is set; nothing otherwise.
    void openStaffMode();
    static constexpr int kStaffPressMs = 3000;

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* bodyLabel() const { return bodyLabel_; }
    QPushButton* goButton() const { return goButton_; }
    QLabel* broughtToYouLabel() const { return broughtToYouLabel_; }
    QWidget* languageStackView() const { return languageStackView_; }
    bool languagesLoaded() const { return languagesLoaded_; }

    // The language codes and their button tags: en 101, fr 102, de 103, nl 104.
    static int tagForLanguage(const QString& code);
    static QString languageForTag(int tag);

    static const QString kHomeSegue;  // "show_home_segue"

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(Animated animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();

    QPointer<QLabel> titleLabel_;
    QPointer<QLabel> bodyLabel_;
    QPointer<QPushButton> goButton_;
    QPointer<QLabel> broughtToYouLabel_;
    QPointer<QWidget> languageStackView_;
    bool languagesLoaded_ = false;
    QTimer staffPress_;
    QPoint staffPressAt_;
};

}  // namespace kivo
