// Import of the files a distributor's ERP writes: stock, customers, salespeople, rates, order
// states, deliveries, pictures, and (documentimport.h) invoices, collections, statement movements
// and cross-references. Rows are matched by their natural key (stock code, customer code, ...)
// and inserted or updated; a file goes in whole, in one transaction, or not at all.

#pragma once

#include "erp/tablereader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace kervo::appserver {
class Database;
}

namespace kervo::appserver::erp {

// A file refused before any row is read: an unknown kind, a mapping that names no field of ours,
// a key column missing, a file that cannot be read.
class ImportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ImportOptions
{
    QString kind;        // one of importKinds()
    QString file;        // the table file: CSV, or .xlsx
    QString sheet;       // of an .xlsx: the sheet's name; empty: the first
    QString mappingFile; // "OURFIELD = their column" lines; empty: the header uses our names
    QString rejectsFile; // where rejected rows go; empty: the file's name + ".red.csv"
    TextFormat format;
    bool dryRun = false;        // read and check everything, write nothing
    bool acceptRejects = false; // store the good rows of a file that has rejected ones
    bool full = false;          // the file holds every record: what it lacks becomes inactive
    // Called now and then while rows are read: rows so far and the part of the file read (0-1).
    std::function<void(qint64 rows, double fraction)> progress;
};

struct ImportReport
{
    qint64 rows = 0;
    qint64 added = 0, changed = 0, unchanged = 0, rejected = 0, deactivated = 0;
    qint64 removed = 0;   // cross-references a --full file no longer holds
    bool written = false; // the changes are stored
    bool refused = false; // rows were rejected and --accept-rejects not given: nothing stored
    QString rejectsFile;  // where the rejected rows were written (empty when none)
    QString encoding;     // how the file was read
    bool nothingChanged() const
    {
        return added == 0 && changed == 0 && deactivated == 0 && removed == 0;
    }
    // One line for the operator, in Turkish.
    QString summary() const;
};

// The kinds import takes, as the command line names them (stock, customers, ..., and pictures:
// a folder of pictures named by stock code or barcode, given as the file).
QStringList importKinds();
// The kind a drop-folder file's name prefix stands for ("stok" -> "stock"); empty when none.
QString kindOfPrefix(const QString &prefix);
// An empty file of the kind: our header and one example row (UTF-8, ';', decimal comma).
QByteArray importTemplate(const QString &kind);

// Imports the file; throws ImportError when it is refused as a whole, DatabaseError when the
// database fails (nothing is stored then either).
ImportReport importFile(Database &db, const ImportOptions &options);

} // namespace kervo::appserver::erp
