#include "Unit3.h"

#include "Unit1.h"
#include "core/WordCount.h"
#include "platform/ErrorGuard.h"
#include "platform/RichEdit.h"
#include "ui_Unit3.h"

#include <QLabel>

TForm3* Form3 = nullptr;

namespace {

// The figures' labels are sized to their text and grow to the right from the designed place.
void showFigure(QLabel& label, long long figure) {
    label.setText(QString::number(figure));
    label.adjustSize();
}

} // namespace

TForm3::TForm3(QWidget* parent) : Form(parent), ui(std::make_unique<Ui::TForm3>()) {
    setMinimumTrackSize(340, 145);
    loadDesign(*ui);
    // The button is the window's only stop for the focus; it holds it from the first showing on.
    ui->Button1->setFocus();
}

TForm3::~TForm3() = default;

void TForm3::FormShow() {
    platform::guarded([&] {
        // The main window is disabled while this one is up, so one reading serves both figures.
        const platform::RichEdit& edit = Form1->editor();
        const glimt::TextStatistics stats =
            edit.isUnicode() ? glimt::textStatistics(edit.unicodeText(glimt::LineBreak::CrLf))
                             : glimt::textStatistics(edit.text());
        showFigure(*ui->Label5, stats.words);
        showFigure(*ui->Label7, stats.nonSpace);
    });
}

void TForm3::Button1Click() {
    platform::guarded([&] { close(); });
}
