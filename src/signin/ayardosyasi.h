#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kervo {

// A small INI file (sections, key=value lines) kept as its lines, so that a rewrite changes only
// the keys that were set and leaves other sections, keys and comments as they were. Read as UTF-8
// (with or without a byte-order mark; CRLF or LF), written as UTF-8 text with the file's own line
// ends, keys exactly as given (so "hatırla" keeps its dotless ı). Saving goes through a temporary
// file that replaces the old one only when it is complete.
class AyarDosyasi
{
public:
    explicit AyarDosyasi(QString path);

    const QString &path() const { return m_path; }
    bool exists() const;
    // Reads the file; false (and no lines) when it does not exist or cannot be read.
    bool load();

    // Sections and keys compare without regard to letter case, as in Windows INI files.
    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;
    // An integer value: not 0 is true; a missing or non-numeric value gives the default.
    bool boolValue(const QString &section, const QString &key, bool defaultValue) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void setBoolValue(const QString &section, const QString &key, bool value);

    // The whole text as it would be saved.
    QByteArray toUtf8() const;
    // Writes the file atomically; on failure the old file stays as it was and error (when given)
    // tells why.
    bool save(QString *error = nullptr) const;

private:
    struct Location
    {
        int sectionLine = -1; // line of the section header, -1 when the section is missing
        int sectionEnd = -1;  // one past the section's last line
        int keyLine = -1;     // line of the key inside the section, -1 when missing
    };
    Location find(const QString &section, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    bool m_bom = false;
    bool m_crlf = false;
};

// The login settings of section "kullanici" in ayar.ini.
struct GirisAyarlari
{
    QString isim;
    QString sifre;
    bool hatirla = true;
};

inline const QString kAyarDosyasiAdi = QStringLiteral("ayar.ini");
inline const QString kAyarBolumu = QStringLiteral("kullanici");
inline const QString kAyarIsim = QStringLiteral("isim");
inline const QString kAyarSifre = QStringLiteral("sifre");
inline const QString kAyarHatirla = QStringLiteral("hatırla");

// ayar.ini in the program folder (ProgramKlasoru).
QString girisAyarDosyasiYolu();
// The settings, or nothing when the file does not exist. Missing keys give "" and true.
std::optional<GirisAyarlari> girisAyarlariniOku();
// Writes all three keys, keeping whatever else the file holds. False when it cannot be written.
bool girisAyarlariniYaz(const GirisAyarlari &ayarlar, QString *error = nullptr);

} // namespace kervo
