#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace kervo {

// "Tarih Seç": a small tool window centred over its owner with two date pickers, both captioned
// "Tarih 1:" and both starting at today's date, and "Seç" (accept). Closing it any other way
// cancels. Callers that need one date hide the second caption and picker (tekTarih).
class Ttarihsec : public QDialog
{
    Q_OBJECT
public:
    explicit Ttarihsec(QWidget *parent = nullptr);
    ~Ttarihsec() override;

    // Shows only the first picker.
    void tekTarih();
    // The chosen days (whole days, no time).
    QDate tarih1() const;
    QDate tarih2() const;

    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }
    QDateEdit *DateTimePicker1() const { return m_tarih1; }
    QDateEdit *DateTimePicker2() const { return m_tarih2; }
    QPushButton *Button1() const { return m_sec; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QDateEdit *m_tarih1 = nullptr;
    QDateEdit *m_tarih2 = nullptr;
    QPushButton *m_sec = nullptr;
};

} // namespace kervo
