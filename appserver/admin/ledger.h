#pragma once

#include <QString>

#include <optional>

namespace kervo::appserver {

class Database;

// What the distributor posts to a customer's account without SQL: the shipment of an order
// (its delivered quantities become a sales invoice on the statement) and a collection or payment.
// Each runs in one transaction and throws AdminError (admin.h) for what cannot be posted.

struct PostedDocument
{
    qint32 idno = 0; // fatura.IDNO or tahsilat.IDNO
    QString evrakNo;
    double amount = 0; // the statement row's amount
};

// Delivers open quantities of an order: every open line whole, or of one line (an order line
// number of the order) the given quantity (its whole open balance when not given). The lines'
// TESLIMEDILEN grow and KALAN shrink by what was delivered; a "Satış Faturası" with those
// quantities at the lines' prices is written with its totals, and its grand total as a debit on
// the statement. The order becomes "Sevk Edildi", or "Tamamlandı" when nothing stays open.
PostedDocument deliverOrder(Database &db, qint32 order, std::optional<qint32> line,
                            std::optional<double> quantity, const QString &now);

// A collection ("Tahsilat", a credit) or payment ("Tediye", a debit) of one line for the
// customer, with its means ("Nakit", "Kredi Kartı", "Havale/EFT", "Çek", "Senet"), on the
// statement.
PostedDocument postCollection(Database &db, qint32 customer, double amount, const QString &means,
                              bool payment, const QString &note, const QString &now);

} // namespace kervo::appserver
