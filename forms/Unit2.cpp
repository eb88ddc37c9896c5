#include "Unit2.h"

#include "platform/Application.h"
#include "platform/ErrorGuard.h"
#include "platform/Shell.h"
#include "ui_Unit2.h"

#include <QLabel>

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : Form(parent), ui(std::make_unique<Ui::TForm2>()) {
    // Two pixels less than the designed height, so the window can be made a little lower but
    // never narrower.
    setMinimumTrackSize(350, 190);
    loadDesign(this, *ui);
    // The address is fixed when Glimt is built, so the design cannot hold it.
    ui->Label3->setText(platform::homePage());
    // Labels take the size of their text from their designed corner on: the design's sizes fit
    // a narrow bitmap font, and the one the desktop puts in its place is wider.
    for (QLabel* label : {ui->Label1, ui->Label4, ui->Label2, static_cast<QLabel*>(ui->Label3)})
        label->adjustSize();
    // The button is the window's only stop for the focus; it holds it from the first showing on.
    ui->Button1->setFocus();
}

TForm2::~TForm2() = default;

void TForm2::Label3Click() {
    // Whether a browser came up is the desktop's business; the window stays as it is either way.
    platform::guarded([&] { platform::shell().openUrl(platform::homePage()); });
}

void TForm2::Button1Click() {
    platform::guarded([&] { close(); });
}
