#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kervo {

// The confirmation window of an order, "Sipariş Onay": the summary of the order in a fixed-pitch
// font (its colons line up), the question under it, "Evet" (accept) and "Hayır" (reject). A small
// tool window centred on its parent. Escape and closing the window count as "Hayır".
class TONAYSIP : public QDialog
{
    Q_OBJECT
public:
    explicit TONAYSIP(QWidget *parent = nullptr);

    // The summary the window shows: lines joined by CR LF.
    void setOzet(const QString &ozet);
    QString ozet() const { return m_ozet; }

    // The seven lines of an order's summary, each an 11-character label and its value, joined by
    // CR LF without a break after the last; the message keeps its own line breaks.
    static QString ozetMetni(const QString &kullanici, const QString &cari, const QString &teslim,
                             const QString &kargoTuru, const QString &tutar, const QString &kargo,
                             const QString &aciklama);

    QLabel *Label1() const { return m_soru; }
    QLabel *Label2() const { return m_ozetEtiketi; }
    QPushButton *evet() const { return m_evet; }
    QPushButton *hayir() const { return m_hayir; }
    // A warning under the summary (the order goes over the credit limit); hidden when empty.
    void setKrediUyarisi(const QString &uyari);
    QLabel *krediUyarisi() const { return m_krediUyarisi; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_ozet;
    QLabel *m_ozetEtiketi;
    QLabel *m_soru;
    QPushButton *m_evet;
    QPushButton *m_hayir;
    QLabel *m_krediUyarisi;
};

} // namespace kervo
