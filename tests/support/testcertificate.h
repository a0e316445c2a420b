#pragma once

#include <QString>

namespace kervo {

// A self-signed certificate for 127.0.0.1 and localhost (or the subject alternative names given,
// "DNS:posta.example.com"), made with OpenSSL at test time: its own certificate authority, valid
// from an hour ago for a day. The files are PEM, in the folder given.
struct TestCertificate
{
    QString certificateFile;
    QString keyFile;
};
// Throws std::runtime_error when OpenSSL cannot make or write it.
TestCertificate makeTestCertificate(const QString &folder, const QString &name,
                                    const char *altNames = "IP:127.0.0.1,DNS:localhost");

} // namespace kervo
