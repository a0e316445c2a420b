#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kervo {

class SpinEdit;

// "Bakiye Değiştir": the stock item and quantities of one open balance line and the new balance
// (adet, a whole number from 1 to 1000). Enter in adet accepts, Escape cancels.
class Tbakiyedegistir : public QDialog
{
    Q_OBJECT
public:
    explicit Tbakiyedegistir(QWidget *parent = nullptr);
    ~Tbakiyedegistir() override;

    QLabel *barkod() const { return m_barkod; }
    QLabel *aciklama() const { return m_aciklama; }
    QLabel *finishKod() const { return m_finishKod; }
    QLabel *marka() const { return m_marka; }
    QLabel *model() const { return m_model; }
    QLabel *alinanSiparis() const { return m_alinan; }
    QLabel *teslimEdilen() const { return m_teslimEdilen; }
    QLabel *elimizde() const { return m_elimizde; }
    QLabel *eskiBakiye() const { return m_eskiBakiye; }
    SpinEdit *adet() const { return m_adet; }
    QPushButton *degistir() const { return m_degistir; }
    QPushButton *vazgec() const { return m_vazgec; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_barkod = nullptr;
    QLabel *m_aciklama = nullptr;
    QLabel *m_finishKod = nullptr;
    QLabel *m_marka = nullptr;
    QLabel *m_model = nullptr;
    QLabel *m_alinan = nullptr;
    QLabel *m_teslimEdilen = nullptr;
    QLabel *m_elimizde = nullptr;
    QLabel *m_eskiBakiye = nullptr;
    SpinEdit *m_adet = nullptr;
    QPushButton *m_degistir = nullptr;
    QPushButton *m_vazgec = nullptr;
};

} // namespace kervo
