#pragma once

#include <QPushButton>
#include <QString>

namespace kivo {

// One of the home screen's five large buttons, drawn in the kiosk's house
// style: a bundle picture filling the button (cropped, never stretched) or a
// dark gradient, an optional emblem in the half away from the title, and a
// fine gold frame. The title and body labels are its children.
class HomeButton : public QPushButton {
public:
    enum class EmblemPlace { None, Lower, Upper };

    HomeButton(const QString& background, const QString& emblem, EmblemPlace place, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString background_;
    QString emblem_;
    EmblemPlace place_;
};

}  // namespace kivo
