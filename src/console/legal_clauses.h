#pragma once

#include <QList>
#include <QString>

// The agreement that governs the use of the service, clause by clause.
struct LegalClause {
    QString heading;
    QString body;
};

const QList<LegalClause> &legalClauses();
