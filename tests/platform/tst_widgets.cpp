// The small platform widgets: badge tab bar, upper-case edit, marquee, busy sign, money edit.
#include "platform/widgets/badgetabwidget.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/marqueeline.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/uppercaselineedit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace kervo;

class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    void badges();
    void twoLineCaptionsMakeTallerTabs();
    void upperCase_data();
    void upperCase();
    void typedCharacterMap();
    void marqueeItems();
    void busyIndicatorSpinsOnlyWhenShown();
    void moneyEditTurkish();
};

void TestWidgets::badges()
{
    BadgeTabWidget tabs;
    for (int i = 0; i < 3; ++i)
        tabs.addTab(new QWidget, QStringLiteral("Sekme %1").arg(i));
    // The spy counts badgeChanged; each of the three setBadge calls below changes a value and is
    // expected to emit once.
    QSignalSpy changed(tabs.badgeTabBar(), &BadgeTabBar::badgeChanged);
    // -1 means the tab has no badge.
    QCOMPARE(tabs.badge(0), -1);
    tabs.setBadge(1, 7);
    tabs.setBadge(2, 0); // zero is shown, not removed
    QCOMPARE(tabs.badge(1), 7);
    QCOMPARE(tabs.badge(2), 0);
    tabs.setBadge(1, -5);
    // A negative count is expected to be stored as 0.
    QCOMPARE(tabs.badge(1), 0);
    QCOMPARE(changed.size(), 3);

    // Badges stay with their tab when tabs come and go.
    tabs.insertTab(0, new QWidget, QStringLiteral("Yeni"));
    // Inserting at 0 moves the former tab 2, badge 0, to index 3, and the new tab starts without a
    // badge.
    QCOMPARE(tabs.badge(0), -1);
    QCOMPARE(tabs.badge(3), 0);
    tabs.removeTab(1);
    // Removing index 1 brings the former tab 1, whose badge was set to 0, to index 1.
    QCOMPARE(tabs.badge(1), 0);
    tabs.clearBadge(1);
    QCOMPARE(tabs.badge(1), -1);
    // Indexes out of range read as -1.
    QCOMPARE(tabs.badge(42), -1);
    tabs.setBadge(42, 1); // out of range is ignored

    tabs.resize(600, 300);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    // grab forces a paint, so drawing is covered for tabs with and without badges.
    QVERIFY(!tabs.grab().isNull()); // paints with and without badges
}

void TestWidgets::twoLineCaptionsMakeTallerTabs()
{
    BadgeTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Stok\nListesi"));
    tabs.addTab(new QWidget, QStringLiteral("Stok Listesi"));
    const QRect twoLines = tabs.tabBar()->tabRect(0);
    const QRect oneLine = tabs.tabBar()->tabRect(1);
    // The newline is expected to split the caption onto two lines, so that tab gets narrower and
    // at least as tall.
    QVERIFY(twoLines.width() < oneLine.width());
    QVERIFY(twoLines.height() >= oneLine.height());
}

void TestWidgets::upperCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << "abc 12"
                           << "ABC 12";
    // Both the dotted and the dotless i are expected to become a plain I.
    QTest::newRow("dotted and dotless i") << QStringLiteral("iı") << QStringLiteral("II");
    QTest::newRow("other Turkish letters") << QStringLiteral("çğöşü") << QStringLiteral("ÇĞÖŞÜ");
}

void TestWidgets::upperCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    UpperCaseLineEdit edit;
    // Key_unknown with the character as text delivers the letter without a key code, so any
    // character can be typed.
    for (QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(edit.text(), shown);

    // Pasted text (an edit by the user without keys) becomes upper case as well, the cursor stays.
    edit.clear();
    edit.insert(typed);
    // Emitting textEdited by hand acts as a user edit made without key events, such as a paste.
    emit edit.textEdited(edit.text());
    QCOMPARE(edit.text(), shown);
    // After the text is rewritten the cursor is expected to stay at its end.
    QCOMPARE(edit.cursorPosition(), int(shown.size()));
}

void TestWidgets::typedCharacterMap()
{
    UpperCaseLineEdit edit;
    edit.setTypedCharacterMap(
        [](const QString &s) { return s == QStringLiteral("ç") ? QStringLiteral("c") : s; });
    for (QChar c : QStringLiteral("çi"))
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(edit.text(), QStringLiteral("CI"));
}

void TestWidgets::marqueeItems()
{
    MarqueeLine line;
    line.resize(300, 51);
    line.addTextItem(QStringLiteral("<b>Duyuru</b> metni"));
    QPixmap pm(50, 100);
    pm.fill(Qt::red);
    int asked = 0;
    // The picture comes from a callback that counts how often it is called.
    line.addPictureItem([&] {
        ++asked;
        return pm;
    });
    QCOMPARE(line.itemCount(), 2);
    QCOMPARE(line.itemText(0), QStringLiteral("<b>Duyuru</b> metni"));
    // A picture item has no text.
    QCOMPARE(line.itemText(1), QString());
    line.start();
    QVERIFY(line.isActive());
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    // grab renders the widget, and that drawing is where the provider is expected to be called.
    line.grab();
    QVERIFY(asked > 0); // the provider is asked when the item is drawn
    line.stop();
    line.clearItems();
    QCOMPARE(line.itemCount(), 0);
    QVERIFY(!line.isActive());
}

void TestWidgets::busyIndicatorSpinsOnlyWhenShown()
{
    QWidget parent;
    auto *busy = new BusyIndicator(&parent);
    // Hidden before the parent is shown, so the indicator stays invisible and must not spin.
    busy->hide();
    parent.show();
    QVERIFY(!busy->isSpinning());
    busy->show();
    QVERIFY(busy->isSpinning());
    busy->hide();
    QVERIFY(!busy->isSpinning());
}

void TestWidgets::moneyEditTurkish()
{
    MoneyEdit edit;
    edit.setValue(1234567.891);
    // No locale is set here, yet the Turkish format is expected, and the stored value is rounded
    // to two decimals.
    QCOMPARE(edit.text(), QStringLiteral("1.234.567,89"));
    QCOMPARE(edit.value(), 1234567.89);
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
