#pragma once

#include "TCollection.h"
#include "TWorkFlow.h"

// The order completion actions, in table order.
class TWorkFlows : public TCollectionOf<TWorkFlow>
{
public:
    using TCollectionOf::TCollectionOf;

    // A new action numbered after the highest one (and recorded in
    // "WorkFlowsGen" when saved), of mode 0, in insert state; the caller sets
    // it and saves.
    TRef<TWorkFlow> NewWorkflow();

protected:
    QString IdColumn() const override { return QStringLiteral("WorkflowID"); }
};
