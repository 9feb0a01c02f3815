/*
 * Reads every row of the Workflow table, in rowid order, into TWorkflowRule values. Columns are
 * read by position, so the SELECT list and the Value indices below must always change together.
 */
#include "TWorkflowRules.h"

#include "TDatabase.h"

QList<TWorkflowRule> TWorkflowRules::Read(TDatabase& store)
{
    QList<TWorkflowRule> rules;
    TStatement query(store, QStringLiteral("SELECT WorkflowID, Name, Description, Action, Subject, Message, Who, WhoEmail, "
                                           "WebPage, Mode FROM Workflow ORDER BY rowid"));
    while (query.Step()) {
        TWorkflowRule rule;
        rule.id = query.Value(0).toLongLong();
        rule.name = query.Value(1).toString();
        rule.description = query.Value(2).toString();
        rule.action = query.Value(3).toLongLong();
        rule.subject = query.Value(4).toString();
        rule.message = query.Value(5).toString();
        rule.who = query.Value(6).toLongLong();
        rule.whoEmail = query.Value(7).toString();
        rule.webPage = query.Value(8).toString();
        rule.mode = query.Value(9).toLongLong();
        rules.append(rule);
    }
    return rules;
}
