#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "core/Highlighter.h"
#include "platform/Application.h"
#include "platform/ErrorGuard.h"
#include "platform/RichEdit.h"
#include "platform/Shell.h"
#include "ui_Unit1.h"

#include <QApplication>

TForm1* Form1 = nullptr;
QString DocumentFileName;
QString SaveExtension;

TForm1::TForm1(QWidget* parent) : Form(parent), ui(std::make_unique<Ui::TForm1>()) {
    setMinimumTrackSize(500, 350);
    loadDesign(*ui);
}

TForm1::~TForm1() = default;

platform::RichEdit& TForm1::editor() const { return *ui->RichEdit1; }

void TForm1::FormCreate() {
    platform::guarded([&] {
        DocumentFileName = QStringLiteral("Неизвестный");
        setOuterHeight(340);
        setOuterWidth(510);
        setOuterTop(200);
        setOuterLeft(400);
        ui->RichEdit1->resize(outerWidth() - 14, ui->RichEdit1->height());
    });
}

void TForm1::FormResize() {
    platform::guarded([&] {
        const int width = outerWidth();
        const int height = outerHeight();
        ui->RichEdit1->resize(width - 22, height - 125);
        ui->Button1->move(ui->Button1->x(), height - 114);
        ui->Button1->resize(300, ui->Button1->height());
        ui->GroupBox2->move(ui->GroupBox2->x(), height - 120);
        ui->Button1->move(width - 325, ui->Button1->y());
        ui->GroupBox2->resize(width - 336, ui->GroupBox2->height());
    });
}

void TForm1::Button1Click() {
    platform::guarded([&] {
        glimt::highlightPass(*ui->RichEdit1, ui->RadioButton1->isChecked(),
                             ui->RadioButton2->isChecked());
    });
}

void TForm1::N13Click() {
    platform::guarded([&] { close(); });
}

void TForm1::N16Click() {
    platform::guarded([&] { Form3->showModal(); });
}

void TForm1::N18Click() {
    platform::guarded([&] {
        // Only from the editor: with the focus on a button there is nothing to copy.
        if (auto* edit = qobject_cast<platform::RichEdit*>(focusWidget()))
            edit->copyToClipboard();
    });
}

void TForm1::N19Click() {
    platform::guarded([&] { ui->RichEdit1->cutToClipboard(); });
}

void TForm1::N20Click() {
    platform::guarded([&] { ui->RichEdit1->pasteFromClipboard(); });
}

void TForm1::N22Click() {
    platform::guarded([&] { ui->RichEdit1->selectAllText(); });
}

void TForm1::N24Click() {
    platform::guarded([&] { platform::shell().openUrl(platform::homePage()); });
}

void TForm1::N26Click() {
    platform::guarded([&] { Form2->showModal(); });
}
