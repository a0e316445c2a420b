// The message dialog: what MesajGoster passes on, and the real dialog driven offscreen.
#include "common/mesajgoster.h"
#include "platform/system/fakesystemservices.h"
#include "platform/system/ui/qttranslations.h"
#include "platform/system/ui/realsystemservices.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kervo;

// These registrations let addColumn and QFETCH carry the message enums and flags as test data.
Q_DECLARE_METATYPE(kervo::MessageKind)
Q_DECLARE_METATYPE(kervo::MessageButton)
Q_DECLARE_METATYPE(kervo::MessageButtons)

class TestMesajGoster : public QObject
{
    Q_OBJECT
private slots:
    void gecirir_data();
    void gecirir();
    void gercekPencere_data();
    void gercekPencere();
    void duzMetin();
    void qtMetinleriTurkce();
    void kapatilanPencere_data();
    void kapatilanPencere();

private:
    // Runs the real dialog; `drive` acts on it once it is shown.
    MessageButton gercekGoster(const QString &text, MessageKind kind, MessageButtons buttons,
                               MessageButton def, const std::function<void(QMessageBox *)> &drive);
};

void TestMesajGoster::gecirir_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageButton>("def");
    QTest::addColumn<MessageButton>("answer");
    QTest::newRow("question default no, answered yes")
        << MessageKind::Confirmation << MessageButtons(MessageButton::Yes | MessageButton::No)
        << MessageButton::No << MessageButton::Yes;
    QTest::newRow("notice") << MessageKind::Information << MessageButtons(MessageButton::Ok)
                            << MessageButton::Ok << MessageButton::Ok;
    QTest::newRow("error") << MessageKind::Error << MessageButtons(MessageButton::Ok)
                           << MessageButton::Ok << MessageButton::Ok;
}

void TestMesajGoster::gecirir()
{
    QFETCH(MessageKind, kind);
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageButton, def);
    QFETCH(MessageButton, answer);
    FakeSystemServices fake;
    // The fake returns the queued answer. The call is then checked to be recorded once, with its
    // text, kind, buttons and default, along with exactly one sound of the same kind.
    fake.answers << answer;
    QCOMPARE(MesajGoster(QStringLiteral("Metin"), kind, buttons, def), answer);
    QCOMPARE(fake.messages.size(), 1);
    QCOMPARE(fake.messages[0].text, QStringLiteral("Metin"));
    QCOMPARE(fake.messages[0].kind, kind);
    QCOMPARE(fake.messages[0].buttons, buttons);
    QCOMPARE(fake.messages[0].defaultButton, def);
    QCOMPARE(fake.sounds, QList<MessageKind>{kind});
}

MessageButton TestMesajGoster::gercekGoster(const QString &text, MessageKind kind,
                                            MessageButtons buttons, MessageButton def,
                                            const std::function<void(QMessageBox *)> &drive)
{
    RealSystemServices real;
    // The real services are installed only for this call. The previous services returned by
    // install are put back at the end, so later code sees the fake or whatever was there before.
    SystemServices *previous = SystemServices::install(&real);
    bool driven = false;
    // Poll until the modal dialog is up, then act on it; a dialog that never shows fails below.
    std::function<void()> poll = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            driven = true;
            drive(box);
            return;
        }
        QTimer::singleShot(10, poll);
    };
    // showMessage blocks in the dialog's modal loop, and timers still fire inside it. The 0 ms
    // shot therefore runs once that loop spins, and it re-arms every 10 ms until a visible
    // QMessageBox is the active modal widget.
    QTimer::singleShot(0, poll);
    const MessageButton pressed = real.showMessage(text, kind, buttons, def);
    SystemServices::install(previous);
    // If showMessage returned without a dialog ever being driven, only a warning is logged, and
    // the pressed value is still returned for the caller's comparison.
    if (!driven)
        qWarning("dialog was not driven");
    return pressed;
}

void TestMesajGoster::gercekPencere_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageButton>("def");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("texts");
    const auto yesNo = MessageButtons(MessageButton::Yes | MessageButton::No);
    QTest::newRow("question, default no") << MessageKind::Confirmation << yesNo << MessageButton::No
                                          << "Soru" << QStringList{"Evet", "Hayır"};
    QTest::newRow("question, default yes")
        << MessageKind::Confirmation << yesNo << MessageButton::Yes << "Soru"
        << QStringList{"Evet", "Hayır"};
    QTest::newRow("error notice") << MessageKind::Error << MessageButtons(MessageButton::Ok)
                                  << MessageButton::Ok << "Hata" << QStringList{"Tamam"};
    QTest::newRow("warning") << MessageKind::Warning << MessageButtons(MessageButton::Ok)
                             << MessageButton::Ok << "Uyarı" << QStringList{"Tamam"};
    // The row expects these texts: Cancel as "Vazgeç", Abort as "İptal", Retry as "Tekrar", Ignore
    // as "Atla" and Help as "Yardım". Retry is the default.
    QTest::newRow("information, all others")
        << MessageKind::Information
        << (MessageButton::Cancel | MessageButton::Abort | MessageButton::Retry |
            MessageButton::Ignore | MessageButton::Help)
        << MessageButton::Retry << "Bilgi"
        << QStringList{"Vazgeç", "İptal", "Tekrar", "Atla", "Yardım"};
}

void TestMesajGoster::gercekPencere()
{
    QFETCH(MessageKind, kind);
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageButton, def);
    QFETCH(QString, caption);
    QFETCH(QStringList, texts);
    // This array is indexed by int(kind), so its order must match the numeric values of Warning,
    // Error, Information and Confirmation for the rows' icons to line up.
    const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                       QMessageBox::Information, QMessageBox::Question};
    QString seenCaption;
    QStringList seenTexts;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    int seenPointSize = 0;
    bool centred = false;
    QString focused;
    QString firstInTabOrder;

    const MessageButton pressed = gercekGoster(
        QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"), kind, buttons, def,
        [&](QMessageBox *box) {
            seenCaption = box->windowTitle();
            seenIcon = box->icon();
            seenPointSize = box->font().pointSize();
            for (QAbstractButton *b : box->buttons())
                seenTexts << b->text();
            const QRect screen = box->screen()->availableGeometry();
            // Centred means the frame's centre lies within 2 pixels of the centre of the screen's
            // available area, on each axis.
            centred = qAbs(box->frameGeometry().center().x() - screen.center().x()) <= 2 &&
                      qAbs(box->frameGeometry().center().y() - screen.center().y()) <= 2;
            // The button that holds the dialog's focus, and the one Tab leads to from the
            // dialog itself (the first in the tab order).
            if (auto *f = qobject_cast<QAbstractButton *>(box->focusWidget()))
                focused = f->text();
            // The walk follows the focus chain from the box to the first widget that accepts Tab
            // focus. It stops back at the box if there is none, and then no button text is taken.
            QWidget *first = box->nextInFocusChain();
            while (first != box && !(first->focusPolicy() & Qt::TabFocus))
                first = first->nextInFocusChain();
            if (auto *f = qobject_cast<QAbstractButton *>(first))
                firstInTabOrder = f->text();
            // Enter at once, on whatever has the focus.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });

    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenIcon, icons[int(kind)]);
    // The dialog's font is expected at 15 points for every kind.
    QCOMPARE(seenPointSize, 15);
    // Both lists are sorted because the dialog lays out its buttons in its own order, so only the
    // set of texts is compared.
    seenTexts.sort();
    texts.sort();
    QCOMPARE(seenTexts, texts);
    QVERIFY(centred);
    QCOMPARE(focused, messageButtonText(def));
    QCOMPARE(firstInTabOrder, messageButtonText(def));
    QCOMPARE(pressed, def);
}

void TestMesajGoster::duzMetin()
{
    // A text from the server (a document's description) shows as it is, not as markup.
    const QString metin = QStringLiteral("Belge: <b>Fiyat</b> & <i>liste</i>");
    QString gorulen;
    Qt::TextFormat bicim = Qt::AutoText;
    gercekGoster(metin, MessageKind::Information, MessageButton::Ok, MessageButton::Ok,
                 [&](QMessageBox *box) {
                     bicim = box->textFormat();
                     // The label is looked up by its object name inside the message box, and it is
                     // read as shown.
                     if (auto *l = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                         gorulen = l->text();
                     QTest::keyClick(box, Qt::Key_Return);
                 });
    // With PlainText, the tags and the "&" appear literally, so the label's text equals the input
    // unchanged.
    QCOMPARE(bicim, Qt::PlainText);
    QCOMPARE(gorulen, metin);
}

void TestMesajGoster::qtMetinleriTurkce()
{
    // Qt's own texts come in Turkish: the file dialog's captions and buttons.
    QVERIFY(installQtTranslations(*qApp, QLocale(QLocale::Turkish, QLocale::Turkey)));
    QFileDialog d(nullptr, QStringLiteral("Kaydet"));
    // A non-native dialog builds its labels and button box as Qt child widgets, which findChild
    // can then reach.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.show();
    QStringList gorulen;
    for (const char *ad : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto *l = d.findChild<QLabel *>(QLatin1String(ad));
        QVERIFY2(l, ad);
        gorulen << l->text();
    }
    auto *kutu = d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(kutu);
    for (QAbstractButton *b : kutu->buttons())
        gorulen << b->text();
    d.hide();
    const QString hepsi = gorulen.join(u'|');
    // Only labels and buttons are collected, not the window title. So "Kaydet" must come from the
    // save button, and no English text may remain among them.
    for (const char *ingilizce : {"Look in", "File name", "Files of type", "Save", "Cancel"})
        QVERIFY2(!hepsi.contains(QLatin1String(ingilizce)), qPrintable(hepsi));
    QVERIFY2(hepsi.contains(QStringLiteral("İptal")), qPrintable(hepsi));
    QVERIFY2(hepsi.contains(QStringLiteral("Kaydet")), qPrintable(hepsi));
}

void TestMesajGoster::kapatilanPencere_data()
{
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageButton>("expected");
    // Escape gives Cancel when it is present, otherwise No for a yes/no box and Ok for an Ok box.
    // The Yes default is not what Escape returns.
    QTest::newRow("yes/no answers no")
        << MessageButtons(MessageButton::Yes | MessageButton::No) << MessageButton::No;
    QTest::newRow("ok answers ok") << MessageButtons(MessageButton::Ok) << MessageButton::Ok;
    QTest::newRow("with cancel answers cancel")
        << MessageButtons(MessageButton::Yes | MessageButton::No | MessageButton::Cancel)
        << MessageButton::Cancel;
}

void TestMesajGoster::kapatilanPencere()
{
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageButton, expected);
    const MessageButton pressed = gercekGoster(
        QStringLiteral("Metin"), MessageKind::Confirmation, buttons, MessageButton::Yes,
        [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(pressed, expected);
}

// QTEST_MAIN is used here, unlike in the other tests, because real widgets and dialogs are created
// and need a widget application.
QTEST_MAIN(TestMesajGoster)
#include "tst_mesajgoster.moc"
