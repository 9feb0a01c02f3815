#pragma once

#include "EQuorvisError.h"

// A file of an earlier release that cannot be read: damaged, cut short, of
// another version or holding what its class does not know. The message names
// the byte where reading stopped.
class EEarlierFileError : public EQuorvisError
{
public:
    explicit EEarlierFileError(const QString& message)
        : EQuorvisError(message) {}
};
