#pragma once

#include <QList>
#include <QString>

class TDatabase;

// The order completion actions as the store holds them (table "Workflow"),
// read for sending to the secure server.
struct TWorkflowRule
{
    qint64 id = 0;
    QString name;
    QString description;
    qint64 action = 0;
    QString subject;
    QString message;
    qint64 who = 0; // an empty value reads as 0
    QString whoEmail;
    QString webPage;
    qint64 mode = 0;
};

namespace TWorkflowRules {
// Every rule in the table's row order.
QList<TWorkflowRule> Read(TDatabase& store);
} // namespace TWorkflowRules
