#include "Unit3.h"

#include "Unit1.h"
#include "core/WordCount.h"
#include "platform/ErrorGuard.h"
#include "platform/LongWork.h"
#include "platform/RichEdit.h"
#include "ui_Unit3.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

TForm3* Form3 = nullptr;

namespace {

// The figures' labels are sized to their text and grow to the right from the designed place.
void showFigure(QLabel& label, long long figure) {
    label.setText(QString::number(figure));
    label.adjustSize();
}

// Where a caption ends, its closing blank included, which Qt's own size of a label leaves out.
int captionEnd(const QLabel& caption) {
    return caption.x() + std::max(caption.width(),
                                  QFontMetrics(caption.font()).horizontalAdvance(caption.text()));
}

} // namespace

TForm3::TForm3(QWidget* parent) : Form(parent), ui(std::make_unique<Ui::TForm3>()) {
    setMinimumTrackSize(340, 145);
    loadDesign(this, *ui);
    // Captions take the size of their text from their designed corner on, as the About window's
    // do: the design's sizes fit a narrow bitmap font.
    for (QLabel* caption : {ui->Label4, ui->Label6})
        caption->adjustSize();
    // The figures keep the one column they were designed in: at its designed place while both
    // captions end before it, else just after the longer caption.
    const int column =
        std::max({ui->Label5->x(), captionEnd(*ui->Label4), captionEnd(*ui->Label6)});
    ui->Label5->move(column, ui->Label5->y());
    ui->Label7->move(column, ui->Label7->y());
    // The button is the window's only stop for the focus; it holds it from the first showing on.
    ui->Button1->setFocus();
}

TForm3::~TForm3() = default;

void TForm3::FormShow() {
    platform::guarded([&] {
        // The main window is disabled while this one is up, so one reading serves both figures.
        const platform::RichEdit& edit = Form1->editor();
        // The feedback of a long count starts with its first step: a document counted in one
        // step is done before anything could show, and the window's own showing goes on
        // undisturbed by the events a long count lets through.
        const auto stats = edit.statistics(platform::LongWork::startingAtFirstStep(
            QStringLiteral("Подсчет статистики ..."), platform::LongWork::Stop::OnCancel));
        if (!stats) {
            // Cancelled: no figures to show, and the window goes as it came.
            QMetaObject::invokeMethod(this, &TForm3::close, Qt::QueuedConnection);
            return;
        }
        showFigure(*ui->Label5, stats->words);
        showFigure(*ui->Label7, stats->nonSpace);
    });
}

void TForm3::Button1Click() {
    platform::guarded([&] { close(); });
}
