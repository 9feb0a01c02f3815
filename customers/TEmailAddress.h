#pragma once

#include <QString>

// The check an e-mail address must pass before a message is addressed to it:
// at least five characters; an "@" (its first one) at the second position or
// later, with at least four characters after it; neither ".@" nor "@."; no
// "/" or "\". Beyond that, nothing that could end a mail header or name a
// second recipient: no blank or control character and none of <>,;"().
bool IsValidEmailAddress(const QString& address);
