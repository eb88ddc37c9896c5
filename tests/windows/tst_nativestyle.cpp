// The widgets take the system's own look on Windows: the style of the platform's plugin, which
// the program's folder carries.
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

class TestNativeStyle : public QObject {
    Q_OBJECT

private slots:
    void windowsStyleIsTheDefault() {
        QVERIFY2(QStyleFactory::keys().contains(QStringLiteral("windowsvista")),
                 qPrintable(QStyleFactory::keys().join(QLatin1Char(' '))));
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windowsvista"));
    }
};

QTEST_MAIN(TestNativeStyle)
#include "tst_nativestyle.moc"
