#pragma once

#include <QDialog>
#include <QUrl>
#include <QVariant>

#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QSaveFile;

namespace kervo {

class Connection;

// Where the setup program of the current release is downloaded from: the distributor's web
// site, or the whole address in the environment variable KERVO_RELEASE_URL when it is set.
QUrl surumAdresi();
// Name of the saved setup program in the local application-data folder.
inline const QString kKurulumDosyasi = QStringLiteral("IKervoOtomotivSetup.exe");

// The self-update window: when it first becomes active it downloads the setup program of the
// release the server reports, shows the progress, saves it into the local application-data
// folder, starts it with "/silent" and ends the process. The body goes to a temporary file that
// takes the final name only when the whole transfer succeeded, so a failed or broken download
// (an error status of the web server included) never leaves a partial setup program behind.
class Tdosyaindir : public QDialog
{
    Q_OBJECT
public:
    static std::unique_ptr<Tdosyaindir> Yeni(QWidget *owner, int surum);
    ~Tdosyaindir() override;

    // The login window's connection; the download does not use it.
    Connection *bag = nullptr;

    bool basladi() const { return m_basladi; }
    const QUrl &adres() const { return m_adres; }
    // YerelVeriKlasoru() + "/IKervoOtomotivSetup.exe".
    static QString kayitYolu();
    // The progress text for received bytes out of the content length, in the default locale's
    // number format ("Bilgi: %50,00  İndirilen: 1,13/2,25 Mb" under Turkish).
    static QString ilerlemeMetni(qint64 toplam, qint64 alinan);

    QLabel *sLabel1() const { return m_sLabel1; }
    QLabel *bilgi() const { return m_bilgi; }
    QProgressBar *ProgressBar1() const { return m_progress; }

    // Starts the download unless this window has started it already.
    void Indir();
    // Ends the process after starting the saved setup program.
    void KurulumuBaslat(const QString &yol);
    // Escape and the close box: refused once the download has started (the process ends with
    // the new release or with the error's message), allowed again after the file could not be
    // saved, so that the login goes on with the running release.
    void reject() override;

signals:
    // The download ended: saved and started (true) or failed (false).
    void indirmeBitti(bool basarili);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Tdosyaindir(QWidget *owner, int surum);
    void NetHTTPClient1ReceiveData(qint64 toplam, qint64 alinan);
    void NetHTTPClient1RequestError(const QString &hata);
    void veriGeldi();
    void bitti();
    void kaydetmeHatasi(const QString &hata);

    struct Cozucu;

    bool m_basladi = false;
    bool m_kapanabilir = false;
    QUrl m_adres;
    QLabel *m_sLabel1 = nullptr;
    QLabel *m_bilgi = nullptr;
    QProgressBar *m_progress = nullptr;
    QNetworkAccessManager *m_ag = nullptr;
    QNetworkReply *m_cevap = nullptr;
    std::unique_ptr<QSaveFile> m_dosya;
    std::unique_ptr<Cozucu> m_cozucu;
    qint64 m_alinan = 0; // bytes of the body as they came (before decoding)
    // Announced length of the answer that carries the body (not of a redirect before it).
    QVariant m_beklenenUzunluk;
    QString m_yazmaHatasi;   // the file could not be written
    QString m_aktarimHatasi; // the body could not be decoded
};

} // namespace kervo
