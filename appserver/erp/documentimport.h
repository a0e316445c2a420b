// Import of the ERP's kinds whose records are more than one row of one table: invoices and
// collections with their lines (one row of the file per line, the document's fields repeated),
// statement movements (matched on customer, date, document number and kind), and
// cross-references (an item's OE numbers and its equivalents, link rows).

#pragma once

#include "erp/importer.h"

namespace kervo::appserver::erp {

// The kinds below as the command line names them, and their drop-folder prefixes.
QStringList documentKinds();
QString documentKindOfPrefix(const QString &prefix);
bool isDocumentKind(const QString &kind);
// Our header and one example row (UTF-8, ';', decimal comma).
QByteArray documentTemplate(const QString &kind);
// Imports the file of one of these kinds; throws ImportError and DatabaseError as importFile.
ImportReport importDocuments(Database &db, const ImportOptions &options);

} // namespace kervo::appserver::erp
