#pragma once

#include "platform/Form.h"

#include <memory>

namespace Ui {
class TForm3;
}

// The statistics window: the number of words of the main window's document and the number of
// its characters that are not white space, counted afresh each time the window is shown.
class TForm3 : public platform::Form {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

public slots:
    void FormShow();
    void Button1Click();

private:
    std::unique_ptr<Ui::TForm3> ui;
};

extern TForm3* Form3;
