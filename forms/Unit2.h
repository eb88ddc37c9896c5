#pragma once

#include "platform/Form.h"

#include <memory>

namespace Ui {
class TForm2;
}

// The About window: the emblem, the credit line, the version and the home page's address, which
// opens in the user's browser when clicked.
class TForm2 : public platform::Form {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

public slots:
    void Label3Click();
    void Button1Click();

private:
    std::unique_ptr<Ui::TForm2> ui;
};

extern TForm2* Form2;
